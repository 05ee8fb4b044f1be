// vm/frame.cpp - pushing and popping control frames.
//
// A frame saves every register of the caller; popping restores them all,
// so a return, an end of catch and an error unwind leave the machine
// exactly as the caller had it.  Function frames also measure the time
// spent in the function for the profile counters of its function entry.
#include "vm/frame.h"

#include <ctime>

#include "values/program.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "vm/opcodes.h"
#include "values/object.h"
#include "base/assert.h"

control_frame control_stack[CONTROL_STACK_ALLOC];
control_frame* const control_stack_empty = control_stack - 1;
control_frame* csp = control_stack_empty;

// The program a fake frame runs: its code is one "return" so that pc is
// always a valid code address while a function pointer is being called.
static uint8_t fake_code[8] = {OP_RETURN};
static program fake_program_record = [] {
    program p{};
    p.code = fake_code;
    p.code_size = 1;
    return p;
}();
program* const fake_prog = &fake_program_record;

const char* origin_name(int origin) {
    switch (origin) {
    case ORIGIN_DRIVER: return "driver";
    case ORIGIN_LOCAL: return "local";
    case ORIGIN_CALL_OTHER: return "call_other";
    case ORIGIN_SIMUL_EFUN: return "simul";
    case ORIGIN_INTERNAL: return "internal";
    case ORIGIN_EFUN: return "efun";
    case ORIGIN_FUNCTION_POINTER: return "function pointer";
    case ORIGIN_FUNCTIONAL: return "functional";
    default: return "";
    }
}

void push_control_stack(int kind) {
    if (csp >= &control_stack[CONTROL_STACK_SIZE - 1]) [[unlikely]] {
        too_deep_error = 1;
        error("Too deep recursion.\n");
    }
    control_frame* f = ++csp;
    f->kind = static_cast<uint16_t>(kind);
    f->saved_object = current_object;
    f->saved_previous = previous_ob;
    f->saved_prog = current_prog;
    f->return_pc = pc;
    f->saved_fp = fp;
    f->saved_function_offset = static_cast<uint32_t>(function_index_offset);
    f->saved_variable_offset = static_cast<uint32_t>(variable_index_offset);
    f->saved_caller_type = static_cast<uint16_t>(caller_type);
}

// The profiling clock, read twice per LPC call.  A process CPU clock costs
// a system call per read and even the precise monotonic clock costs as
// much as the rest of a call, so the coarse monotonic clock is used: it is
// a plain memory read that advances a few milliseconds at a time.  Single
// calls shorter than a tick mostly measure 0 and now and then a tick, so
// the sums over many calls (which the profile reports) still come out
// right on average.  On one thread the driver does not wait inside LPC
// code, so elapsed time is CPU time.
static inline void profile_clock(uint32_t* secs, uint32_t* usecs) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    *secs = static_cast<uint32_t>(ts.tv_sec);
    *usecs = static_cast<uint32_t>(ts.tv_nsec / 1000);
}

void start_frame_clock(control_frame* f) {
    profile_clock(&f->start_secs, &f->start_usecs);
}

// Adds the time of the function frame f (about to be popped; current_prog
// is its program) to its entry, and to the children time of the nearest
// function frame below it (whose program is the one f saved).
static void account_frame_time(control_frame* f) {
    uint32_t secs, usecs;
    profile_clock(&secs, &usecs);
    uint32_t elapsed = (secs - f->start_secs) * 1000000u + (usecs - f->start_usecs);
    if (current_prog && f->u.index < current_prog->num_own_functions)
        current_prog->functions[f->u.index].total_time += elapsed;
    program* prog = f->saved_prog;
    for (control_frame* g = f - 1; g >= control_stack; g--) {
        if ((g->kind & FRAME_MASK) == FRAME_FUNCTION) {
            if (prog && g->u.index < prog->num_own_functions)
                prog->functions[g->u.index].children_time += elapsed;
            break;
        }
        prog = g->saved_prog;
    }
}

void pop_control_stack() {
    control_frame* f = csp;
    LPC_ASSERT(f >= control_stack);
    if ((f->kind & FRAME_MASK) == FRAME_FUNCTION)
        account_frame_time(f);
    current_object = f->saved_object;
    previous_ob = f->saved_previous;
    current_prog = f->saved_prog;
    pc = f->return_pc;
    fp = f->saved_fp;
    function_index_offset = static_cast<int>(f->saved_function_offset);
    variable_index_offset = static_cast<int>(f->saved_variable_offset);
    caller_type = f->saved_caller_type;
    csp--;
}

void setup_fake_frame(funp* f) {
    push_control_stack(FRAME_FAKE | FRAME_OBJECT_CHANGE);
    csp->u.fp = f;
    csp->frame_size = 0;
    previous_ob = current_object;
    pc = fake_prog->code;
    current_prog = fake_prog;
    caller_type = ORIGIN_FUNCTION_POINTER;
    current_object = f->owner;
}

void remove_fake_frame() {
    pop_control_stack();
}
