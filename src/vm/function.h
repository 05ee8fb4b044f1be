// vm/function.h - function pointers: the funp record, making, calling and
// freeing them.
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

struct svalue;
struct object;
struct program;
struct array;

// Kinds.  The bit FP_NOT_BINDABLE marks pointers into the owner's own code
// or variables; such pointers cannot be rebound to another object.
constexpr uint16_t FP_LOCAL         = 0x42;  // function of the owner (never bindable)
constexpr uint16_t FP_EFUN          = 3;
constexpr uint16_t FP_SIMUL         = 4;
constexpr uint16_t FP_FUNCTIONAL    = 5;     // expression or anonymous function
constexpr uint16_t FP_NOT_BINDABLE  = 0x40;
constexpr uint16_t FP_MASK          = 0x0f;  // kind without the bindable bit

struct funp {
    uint32_t ref;        // references held
    uint16_t kind;       // FP_* with FP_NOT_BINDABLE
    object* owner;       // the object it runs in (counted reference)
    array* args;         // bound arguments, or null
    union {
        struct {
            uint16_t code;          // efun code
        } efun;
        struct {
            uint16_t index;         // simul_efun index
        } simul;
        struct {
            uint16_t index;         // index in the owner's function index space
            program* prog;          // the owner's program when it was made
        } local;
        struct {
            uint8_t num_args;       // declared arguments + bound arguments (mod 256)
            uint8_t num_locals;     // locals of an anonymous function; 0 for an expression
            uint16_t function_offset;   // function_index_offset when it was made
            uint16_t variable_offset;   // variable_index_offset when it was made
            uint32_t offset;        // position of the code in prog's code area
            program* prog;          // the program that holds the code
        } functional;
    } f;
};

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

// Drops one reference; the last one releases the record with dealloc_funp.
void free_funp(funp* f);
// Releases a record whose count has reached 0: the owner reference, the
// bound arguments and the program reference (a program whose ref_count is
// already 0 is deallocated with its last function pointer).
void dealloc_funp(funp* f);

// Rebinding: returns a new pointer (count 1) owned by ob, or f itself when
// ob already owns it.  On success the caller's reference to f is consumed
// (passed on or released); on an error f is untouched.  Raises the
// refusals of local functions, unbindable functionals and the master.  May
// run LPC code (the master's permission apply).
funp* bind_funp(funp* f, object* ob);

// The efuns that call and rebind function values: evaluate (f, args ...)
// and bind (f, ob).  They take their arguments from the stack
// (st_num_arg of them) and leave one result.
void f__evaluate();
void f_bind();
