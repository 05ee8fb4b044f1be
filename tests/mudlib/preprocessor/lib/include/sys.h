// Found through the include directory list.
int sys_value = 23;
#include <sub/more.h>
