// base/signals.cpp - the driver's signal handlers.
#include "base/signals.h"

#include "base/fatal.h"
#include "os/signals.h"

volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t outoftime = 0;

static void on_termination_request(int sig) {
    pending_signal = sig;
    outoftime = 1;   // makes a running evaluation reach its safe point soon
}

// The faults re-enter their handler when fatal itself faults (the handlers
// do not defer their own signal), which lets fatal's own stages decide.
static void on_floating_point_exception(int) {
    fatal("Floating point exception");
}

static void on_abort(int) {
    fatal("Aborted");
}

static void on_segmentation_fault(int) {
    fatal("Segmentation fault");
}

static void on_illegal_instruction(int) {
    fatal("Illegal instruction");
}

void ignore_broken_pipes() {
    ignore_signal(SIGPIPE);
}

// The handlers run fatal(), which logs, runs the master's crash() in LPC
// and flushes users' output: room for all of that when the fault was the
// ordinary stack running out.
constexpr size_t SIGNAL_STACK_BYTES = 8u << 20;

void install_signal_handlers() {
    use_signal_stack(SIGNAL_STACK_BYTES);
    set_signal_handler(SIGFPE, on_floating_point_exception, true);
    set_signal_handler(SIGTERM, on_termination_request, false);
    set_signal_handler(SIGINT, on_termination_request, false);
    set_signal_handler(SIGABRT, on_abort, true);
    set_signal_handler(SIGSEGV, on_segmentation_fault, true);
    set_signal_handler(SIGILL, on_illegal_instruction, true);
    ignore_broken_pipes();
}

void handle_pending_signal() {
    int sig = pending_signal;
    // Cleared first: the crash apply that fatal runs passes safe points too.
    pending_signal = 0;
    if (sig == SIGINT)
        fatal("Process interrupted");
    fatal("Process terminated");
}
