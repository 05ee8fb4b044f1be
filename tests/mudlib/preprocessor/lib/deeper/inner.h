// Included relative to the directory of the file that includes it.
int inner_value = 21;
#include "../sibling.h"
