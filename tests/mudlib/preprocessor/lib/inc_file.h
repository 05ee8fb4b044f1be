// Sees the macros of the including file; __FILE__ stays the main file's.
string file_seen_in_include = __FILE__;
#include "deeper/inner.h"
