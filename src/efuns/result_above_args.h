// efuns/result_above_args.h - for efuns that build their result on the
// stack above their arguments (so that an error frees it) and then let it
// take the arguments' place.
#pragma once

#include "values/stack.h"

// The value on top of the stack replaces the n values below it.
inline void return_top(int n) {
    svalue result = *sp--;
    pop_n_elems(n);
    *++sp = result;
}
