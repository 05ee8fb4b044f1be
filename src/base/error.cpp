// base/error.cpp - the error state every floor reads.  Raising errors is
// the machine's (vm/error.cpp).
#include "base/error.h"

int too_deep_error = 0;
int max_eval_error = 0;
