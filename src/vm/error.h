// vm/error.h - raising LPC run-time errors, error contexts, catch, traces.
//
// error() formats its message, stores it with a leading "*", reports it
// (to the master's error handler or to the debug log) and unwinds to the
// innermost error context by throwing lpc_unwind.  lpc_unwind is caught
// only where an error context is saved; nothing else may catch it.  Every
// such place follows one pattern:
//
//     error_context econ;
//     if (!save_context(&econ)) { ...no room: give up... }
//     try {
//         ...run LPC code...
//     } catch (const lpc_unwind&) {
//         restore_context(&econ);      // stacks are back as they were
//         ...the error is now handled here...
//     }
//     pop_context(&econ);
//
// The try blocks nest exactly as the contexts do, so the nearest handler
// of the thrown lpc_unwind always belongs to current_error_context.  With
// no context saved at all (code of the lower layers run on its own) an
// error is thrown to the caller without being reported.
//
// error_handler() decides where an error goes: into a catch (the master's
// handler is told, with "caught" set; overflow errors skip it); otherwise
// to the master's handler, or for overflows to the debug log and the
// command giver.  An error while the master's handler runs is reported as
// "Error in error handler" and the original error goes on.  The
// evaluation-cost abort sets max_eval_error, so every catch it reaches
// raises "Can't catch eval cost too big error.\n" in turn.
#pragma once

#include <cstdint>

#include "base/error.h"   // error(), error_needs_free, the overflow flags
#include "values/svalue.h"

struct control_frame;
struct program;
struct array;

// The one type thrown to unwind the C++ stack to an error context.
struct lpc_unwind {};

struct error_context {
    control_frame* saved_csp;         // top frame when saved
    svalue* saved_sp;                 // value-stack top when saved
    int saved_command_giver_level;    // position of the command-giver stack
    error_context* previous_context;  // the enclosing context
};

extern error_context* current_error_context;

// Error state.
extern int num_error;           // a driver error report is in progress
extern int num_mudlib_error;    // the master's error handler is running
extern svalue catch_value;      // what the innermost catch will return


// Reports the error and unwinds to the innermost context: into a catch it
// becomes the catch value; otherwise it goes to the master's error handler
// (or the debug log for recursion and stack overflows).  Never returns.
[[noreturn]] void error_handler(const char* message);

// Unwinds to the innermost context when it belongs to a catch (catch_value
// already holds the thrown value); otherwise raises "Throw with no catch.\n".
[[noreturn]] void throw_error();

// Fills the context from the current registers and makes it innermost.
// Returns false without saving when the control stack is at its last
// usable frame.
bool save_context(error_context* econ);

// Makes econ's previous context innermost again.
void pop_context(error_context* econ);

// Unwinds the machine to the state saved in econ: command givers, control
// frames (restoring every register) and values above saved_sp.  Leaves
// econ innermost.
void restore_context(error_context* econ);

// Runs the catch body at `body` with the continuation `after` (the code
// after "end_catch").  On return the catch's value is on the stack: 0 when
// the body completed, the error text or the thrown value otherwise.
// Raises "Can't catch too deep recursion error.\n" when no context can be
// saved, and passes the evaluation-cost abort on as
// "Can't catch eval cost too big error.\n".
void do_catch(uint8_t* body, uint8_t* after);

// Calls the master's error handler with the error mapping; `caught` says
// whether a catch will receive the error.
void mudlib_error_handler(const char* message, int caught);

// Writes "<prefix>program: ..., object: ..., file: ...\n" to the debug log.
void debug_message_with_location(const char* prefix);

// Writes the control-stack trace to the debug log, the recent instructions
// first when `how` is set.  Returns the name of the object whose heart_beat
// is on the stack, or null.
const char* dump_trace(int how);

// The trace as an array of mappings, bottom frame first (new reference).
array* get_svalue_trace();

// "/file:line" for a code address in a program, in a static buffer;
// "(no program)" without a program, "(no line numbers)" without a table.
const char* get_line_number(const uint8_t* address, const program* progp);

// File and line of pc in current_prog (file null when unknown).
void get_line_number_info(const char** file, int* line);

// The text of the most recent error(), with its leading "*".
const char* last_error_message();
