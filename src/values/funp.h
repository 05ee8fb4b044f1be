// values/funp.h - the function-pointer record and its release.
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
// Making and calling them is the machine's (vm/function.h).
#pragma once

#include <cstdint>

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

// The program in which the record counts once (funp_ref_count): a local
// function's or a functional's; null for efuns and simul_efuns.
program* funp_program(const funp* f);

// Drops one reference; the last one releases the record with dealloc_funp.
void free_funp(funp* f);
// Releases a record whose count has reached 0: the owner reference, the
// bound arguments and the program reference (a program whose ref_count is
// already 0 is deallocated with its last function pointer).
void dealloc_funp(funp* f);

