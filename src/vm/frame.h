// vm/frame.h - the control stack: one frame per running LPC function,
// catch body or function-pointer call.
//
// Frames are used from control_stack[0] upwards; csp points at the top one
// and is control_stack - 1 when the stack is empty.  The stack is full when
// csp is at entry CONTROL_STACK_SIZE - 1, so LPC calls nest at most 50
// frames deep; the entries behind it are never used.  A frame saves the
// caller's registers; popping it restores all of them.
#pragma once

#include <cstdint>

struct object;
struct program;
struct svalue;
struct funp;

constexpr int CONTROL_STACK_SIZE = 50;      // usable frames
constexpr int CONTROL_STACK_ALLOC = 55;     // entries allocated

// Frame kinds (kind & 3) and flags.
constexpr uint16_t FRAME_MASK           = 0x3;
constexpr uint16_t FRAME_FUNCTION       = 0;     // an LPC function
constexpr uint16_t FRAME_FUNP           = 1;     // a functional run through a function pointer
constexpr uint16_t FRAME_CATCH          = 2;     // the body of a catch
constexpr uint16_t FRAME_FAKE           = 3;     // placeholder around a function-pointer call
constexpr uint16_t FRAME_OBJECT_CHANGE  = 0x4;   // the call switched current_object
constexpr uint16_t FRAME_OUTERMOST      = 0x8;   // entry frame of a run of eval_instruction
constexpr uint16_t FRAME_CATCH_RETURN   = 0x10;  // a return inside a catch unwound to here

// Origins of a call (caller_type), one bit each.
constexpr int ORIGIN_DRIVER           = 0x1;
constexpr int ORIGIN_LOCAL            = 0x2;
constexpr int ORIGIN_CALL_OTHER       = 0x4;
constexpr int ORIGIN_SIMUL_EFUN       = 0x8;
constexpr int ORIGIN_INTERNAL         = 0x10;
constexpr int ORIGIN_EFUN             = 0x20;
constexpr int ORIGIN_FUNCTION_POINTER = 0x40;
constexpr int ORIGIN_FUNCTIONAL       = 0x80;

// The text origin() returns for an origin bit; "" for anything else.
const char* origin_name(int origin);

struct control_frame {
    uint32_t start_secs;          // CPU time at entry of a function frame
    uint32_t start_usecs;
    uint16_t kind;                // FRAME_ kind and flags
    union {
        uint32_t index;           // function frame: entry index in the defining program
        funp* fp;                 // function-pointer and fake frames: the pointer
    } u;
    object* saved_object;         // caller's current_object
    object* saved_previous;       // caller's previous_ob
    program* saved_prog;          // caller's current_prog
    uint32_t frame_size;          // argument and local slots of this frame
    uint8_t* return_pc;            // where the caller resumes
    svalue* saved_fp;             // caller's fp
    uint32_t saved_function_offset;
    uint32_t saved_variable_offset;
    uint16_t saved_caller_type;
};

extern control_frame control_stack[CONTROL_STACK_ALLOC];
// The value of csp when the control stack is empty: one below its first entry.
extern control_frame* const control_stack_empty;
extern control_frame* csp;

// Pushes a frame of the given kind saving the caller's registers (pc is
// saved as return_pc).  Sets too_deep_error and raises
// "Too deep recursion.\n" when the stack is full.
void push_control_stack(int kind);

// Pops the top frame and restores every saved register; a function frame
// accounts its time into the profile of its function and of its caller.
void pop_control_stack();

// Starts the time measurement of a function frame.
void start_frame_clock(control_frame* f);

// The program fake frames run: no name, no lines, one "return".
extern program* const fake_prog;

// Pushes the frame of a function-pointer call, switching current_object
// to the pointer's owner; remove_fake_frame() pops it again.
void setup_fake_frame(funp* f);
void remove_fake_frame();
