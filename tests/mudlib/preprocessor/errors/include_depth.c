// expect-compile-error: Maximum include depth exceeded.
#include "_self.h"
