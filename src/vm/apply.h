// vm/apply.h - calls into LPC code from the driver and between objects:
// apply by name with its cache, call by index, call_other, simul_efuns.
//
// Every routine here may run LPC code and so may raise; callers that must
// survive an error use safe_apply().  After any of them returns, objects
// may have been destructed: re-check before using a pointer held across.
#pragma once

#include <cstdint>

struct svalue;
struct object;
struct program;
struct array;
struct function_entry;

// Size of the direct-mapped apply cache.
constexpr int APPLY_CACHE_SIZE = 2048;

// Origin for the next apply_low(); 0 means "driver".  apply_low() resets it.
extern int call_origin;

// Receives the result of apply() and of function-pointer calls; a result is
// valid until the next such call.
extern svalue apply_ret_value;

// Calls `name` in ob with the n arguments on top of the stack.  Returns 1
// when the function ran (its result replaces the arguments on the stack),
// 0 when it is missing or not visible to the caller (the arguments are
// popped).  May run LPC code.
int apply_low(const char* name, object* ob, int n);

// apply_low() with the given origin; the result is moved into
// apply_ret_value and a pointer to it returned, or null when not found.
svalue* apply(const char* name, object* ob, int n, int origin);

// Like apply(), but an error inside is caught and reported: the result
// is then null and the arguments are gone.
svalue* safe_apply(const char* name, object* ob, int n, int origin);

// Runs the function at `index` of ob's function index space with the n
// arguments on the stack; the result is left on the stack.  No visibility
// test.  May run LPC code.
void call_direct(object* ob, int index, int origin, int n);

// Runs ob's variable initialiser "#global_init#" when its program has one.
void call___INIT(object* ob);

// Calls the simul_efun with the given index (instruction "simul_efun").
void call_simul_efun(int index, int n);

// Where a name was found: the defining program, the entry index in its
// own table, the run-time index in the object's space and the offsets.
struct function_lookup {
    program* prog;
    int entry_index;
    int runtime_index;
    int function_offset;
    int variable_offset;
};

// Looks `name` up in prog and its inherits (the name need not be shared).
// Fails for undefined functions and prototypes.
bool find_function_by_name(object* ob, const char* name, function_lookup* out);
bool ffbn_recurse2(program* prog, const char* shared_name, function_lookup* out);

// The name of the program defining the function, or null; without
// `flag`, hidden, private and protected functions count as absent.
const char* function_exists(const char* name, object* ob, int flag);

// True when the function exists, is defined and is hidden, private or
// protected.
bool is_static(const char* name, object* ob);

// The efun call_other (f__call_other): efuns/functions.cpp.

// Calls `name` in every object of arr (objects, or names of existing
// objects) with copies of the n arguments on top of the stack; pops them
// and returns the array of results (new reference).
array* call_all_other(array* arr, const char* name, int n);

// The callback of an efun that takes a function, or a function name and
// an object, followed by extra arguments (map, filter, sort ...).  The
// extra arguments stay in the efun's argument slots on the stack.
struct function_to_call {
    struct funp* f;        // a function pointer, or null for a name
    object* ob;            // the object a name is called in
    const char* name;      // the function name (borrowed from the stack)
    svalue* args;          // first extra argument
    int narg;              // number of extra arguments
};

// Reads the callback at argument position `pos` (0-based) among the
// st_num_arg arguments of efun `code`.  A bad or destructed object raises
// bad_argument for the argument after the name.
void process_efun_callback(int pos, function_to_call* ftc, int code);

// Calls the callback with the n values the efun pushed plus copies of the
// extra arguments; returns the result (apply_ret_value) or null when the
// name was not found.  Raises "Object destructed during efun callback.\n".
svalue* call_efun_callback(function_to_call* ftc, int n);

// Whether current_object may shadow ob; raises the refusals that are
// errors ("shadow: Already shadowing.\n" and the rest).  May run LPC code
// (the master's valid_shadow).
bool validate_shadowing(object* ob);

// Empties the apply cache, releasing its references (at shutdown and when
// programs must be released).
void clear_apply_cache();

// Apply cache statistics.
extern uint64_t apply_cache_hits;
extern uint64_t apply_cache_misses;
