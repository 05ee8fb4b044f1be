// vm/function.h - function pointers: making, calling and rebinding them
// (the record itself is values/funp.h).
//
// A funp is a callable value owned by one object, in which it runs: a
// pointer to a function of that object, to an efun, to a simul_efun, or an
// inline piece of code (a functional).  Bound arguments, when present, are
// passed in front of the call's own arguments.  Invariants:
//   - `owner` holds one object reference, `args` (when set) one array
//     reference;
//   - a local-function pointer counts once in its owner's program's
//     funp_ref_count, a functional once in its own program's;
//   - the record is freed when a release finds `ref` at 1.
#pragma once

#include <cstdint>

#include "values/funp.h"   // the record, FP_* kinds, free_funp

struct svalue;
struct object;
struct program;
struct array;

// Constructors.  Each takes `bound` (the value "(::)" found below it: an
// array of bound arguments, anything else meaning none; borrowed), gives
// the owner current_object a new reference ("ref count too high!\n") and
// returns a record with count 1 for the caller.
funp* make_efun_funp(int code, const svalue* bound);
funp* make_simul_funp(int index, const svalue* bound);
// index is relative to function_index_offset; aliases are resolved.
// Raises "cannot bind an lfun fp to an object with a pending
// replace_program()\n".
funp* make_lfun_funp(int index, const svalue* bound);
// The code starts at the current pc, which then skips `len` bytes.
// The kind is FP_FUNCTIONAL + flag (flag 0 or FP_NOT_BINDABLE).
// Raises "cannot bind a functional to an object with a pending
// replace_program()\n".
funp* make_functional_funp(int num_arg, int num_local, int len, const svalue* bound, int flag);

// Calls f with the n values on top of the stack (consumed).  The result is
// moved into apply_ret_value and a pointer to it returned.  The caller
// keeps f alive during the call (it holds a reference on the stack or in a
// record).  May run LPC code; raises "Owner (/%s) of function pointer is
// destructed.\n" and the errors of the call.
svalue* call_function_pointer(funp* f, int num_arg);
// The same under its own error context: an error (or a full control stack)
// pops the arguments and gives null.
svalue* safe_call_function_pointer(funp* f, int num_arg);
// Inserts the elements of arr from `start` on below the num_arg values on
// top of the stack (copies; the array is borrowed).  Tests room first
// ("stack overflow").  Returns the new argument count.
int merge_arg_lists(int num_arg, array* arr, int start);

// Rebinding: returns a new pointer (count 1) owned by ob, or f itself when
// ob already owns it.  On success the caller's reference to f is consumed
// (passed on or released); on an error f is untouched.  Raises the
// refusals of local functions, unbindable functionals and the master.  May
// run LPC code (the master's permission apply).
funp* bind_funp(funp* f, object* ob);

// The efuns evaluate (f, args ...) and bind (f, ob): efuns/functions.cpp.
