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

struct object;

// The names the printer asks of the floors above it, filled in before the
// driver starts by the floor that owns each (driver/links.cpp).
struct value_printer_hook_table {
    // The master's name for an object (object_name apply), a string value
    // on the stack's result slot, or null.  Called only when printing may
    // run LPC code.
    const svalue* (*master_object_name)(const object* ob);
    // The registered name of an efun code (the machine's instruction table).
    const char* (*efun_name)(int code);
    // The name of a simul_efun, or null.
    const char* (*simul_efun_name)(int index);
};
extern value_printer_hook_table value_printer_hooks;
