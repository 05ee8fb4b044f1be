// values/svalue_to_string.h - the one printed form of any value.
//
// Used by %O of sprintf, by argument errors and by traces.  Nesting deeper
// than 20 levels of indentation prints "...".  Printing an object asks the
// master's object_name apply (may run LPC code) unless an evaluation-cost
// or recursion-depth error is being raised.
#pragma once

#include "values/outbuf.h"

struct svalue;

// Appends the printed form of v to ob.  `indent`: spaces before the value
// (unless `no_indent`) and base of nested indentation; `trailing`: append
// ",\n" after the value.
void svalue_to_string(const svalue* v, outbuffer_t* ob, int indent, int trailing, int no_indent);
