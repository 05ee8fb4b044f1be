// pending/ops.cpp - weak stand-ins for routines of other parts of the driver
// that the operators and function pointers call; the real definitions
// replace them at link time.
#include "values/svalue.h"
#include "vm/eoperators.h"
#include "vm/error.h"
#include "vm/sscanf.h"

struct object;

#define PENDING __attribute__((weak))

// The regular-expression engine behind sscanf's "%(" conversions.
PENDING bool sscanf_regexp_match(const char*, const char*, bool, const char**, const char**) {
    error("regular expressions in sscanf are not built yet\n");
}

// The pattern matcher of parse_command.
PENDING int parse(svalue*, svalue*, svalue*, svalue*, int) {
    error("parse_command is not built yet\n");
}

// The master object and pending program replacements (world code).
PENDING object* master_ob = nullptr;
PENDING bool replace_program_pending(object*) { return false; }

// ---------------------------------------------------------------------------
// The interpreter's registers and call machinery, until they are on main.
#include <cstdint>

#include "values/stack.h"
#include "vm/apply.h"
#include "vm/frame.h"
#include "vm/interpret.h"

PENDING uint8_t* pc = nullptr;
PENDING svalue* fp = nullptr;
PENDING object* current_object = nullptr;
PENDING program* current_prog = nullptr;
PENDING int function_index_offset = 0;
PENDING int variable_index_offset = 0;
PENDING object* previous_ob = nullptr;
PENDING int caller_type = 0;
PENDING int num_varargs = 0;
PENDING int st_num_arg = 0;
PENDING svalue apply_ret_value = {T_NUMBER, 0, {.number = 0}};
PENDING control_frame control_stack[CONTROL_STACK_ALLOC];
PENDING control_frame* csp = control_stack - 1;

PENDING void push_control_stack(int) { error("push_control_stack is not built yet\n"); }
PENDING void setup_fake_frame(funp*) { error("setup_fake_frame is not built yet\n"); }
PENDING void remove_fake_frame() {}
PENDING function_entry* setup_new_frame(int) { error("setup_new_frame is not built yet\n"); }
PENDING void setup_variables(int, int, int) { error("setup_variables is not built yet\n"); }
PENDING void eval_instruction(uint8_t*) { error("eval_instruction is not built yet\n"); }
PENDING void call_simul_efun(int, int) { error("call_simul_efun is not built yet\n"); }
PENDING svalue* apply(const char*, object*, int, int) { error("apply is not built yet\n"); }

// Error contexts without frames: enough for code that runs no LPC.
PENDING bool save_context(error_context* econ) {
    econ->saved_csp = csp;
    econ->saved_sp = sp;
    econ->saved_command_giver_level = 0;
    econ->previous_context = current_error_context;
    current_error_context = econ;
    return true;
}
PENDING void pop_context(error_context* econ) { current_error_context = econ->previous_context; }
PENDING void restore_context(error_context* econ) {
    while (sp > econ->saved_sp)
        pop_stack();
    current_error_context = econ;
}
