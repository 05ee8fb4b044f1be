// vm/interpret.h - the interpreter: machine registers and the eval loop.
//
// The machine state is global (one thread).  The value stack and its push
// family live in values/stack.h; the control stack in vm/frame.h.  Entry
// routines (vm/apply.h) push a frame, arrange arguments and locals and call
// eval_instruction(), which runs until the frame it was entered with is
// popped.  LPC-to-LPC calls inside one object stay in the same run.
#pragma once

#include <csignal>
#include <cstdint>

#include "base/limits.h"   // max_cost, the configured maximum evaluation cost
#include "base/signals.h"  // outoftime
#include "vm/frame.h"

struct svalue;
struct object;
struct program;
struct function_entry;

// Machine registers.
extern uint8_t* pc;                     // next instruction
extern svalue* fp;                     // first argument/local slot of the frame
extern object* current_object;         // whose variables the code uses
extern program* current_prog;          // program holding the running function
extern int function_index_offset;      // current_prog's functions in current_object's index space
extern int variable_index_offset;      // current_prog's variables in current_object's variables
extern object* previous_ob;            // previous_object()
extern int caller_type;                // ORIGIN_ bit of the current call
extern int num_varargs;                // pending count of expanded arguments
extern int st_num_arg;                 // argument count of the efun being executed

// Evaluation budget.  The cost of an evaluation is counted in instructions:
// set_eval() arms a budget of `limit` instructions and clears outoftime;
// the loop sets outoftime when the budget is spent and then aborts with
// "Too long evaluation. Execution aborted.\n".  A signal handler may also
// set outoftime (sigalrm_handler, base/signals.h).
void set_eval(int64_t limit);
int64_t get_eval();                    // instructions left in the budget
// Charges `units` instructions' worth of work done inside an efun (the
// backtracking of a regular-expression match) to the budget; raises
// "Too long evaluation. Execution aborted.\n" when it is spent.
void charge_eval_cost(int64_t units);
void sigalrm_handler(int);

// Runs bytecode from `address` until the frame on top at entry is popped.
// That frame must have been pushed by the caller.  May raise.
void eval_instruction(uint8_t* address);

// Empties the control stack.  With first set it only sets the value stack
// empty; otherwise it frees every value left on it.
void reset_machine(int first);

// Resolves `index` in current_object's function index space to the
// defining program and sets current_prog, both offsets and the top frame's
// index, counts the call, starts its time measurement and arranges
// arguments and locals for the frame_size given on the frame.  Sets fp.
// Returns the function entry.
function_entry* setup_new_frame(int index);

// The same for an index in current_prog's space after the caller has added
// the inherit's offsets.
function_entry* setup_inherited_frame(int index);

// Fixes the argument count of the top frame (given arguments are on the
// stack) to `declared` and pushes `locals` undefined values; sets fp and
// the frame's frame_size.  Extra arguments are freed, missing ones read
// as undefined.
void setup_variables(int given, int locals, int declared);

// The same for a function whose last argument collects the surplus into
// an array (an empty array when there is none).
void setup_varargs_variables(int given, int locals, int declared);

// Float to LPC int: truncation toward zero, saturating at INT32_MIN and
// INT32_MAX; NaN gives 0.
int32_t real_to_int(float r);

// The trace ring of recent instructions.
constexpr int TRACE_RING_SIZE = 60;
// Writes the ring to the debug log, oldest first.
void last_instructions();

// Statistics: instructions run since start-up.
extern uint64_t instructions_executed;
