// base/signals.h - the driver's signal handlers.
//
// A termination request or an interrupt must not run LPC code inside the
// handler, so the handler only records the signal; the interpreter loop
// and the backend call check_pending_signal() at their safe points, which
// then runs fatal with the signal's text ("Process terminated", "Process
// interrupted").  Faults (abort, segmentation fault, illegal instruction,
// floating-point exception) cannot wait, and go to fatal from the handler.
// Broken pipes are ignored: a dead peer shows as a failed write instead.
#pragma once

#include <csignal>

// The termination signal waiting for a safe point, or 0.
extern volatile std::sig_atomic_t pending_signal;

// Set when the running evaluation must stop at its next instruction: its
// budget is spent, or a signal is waiting.  The interpreter (vm/) reads it,
// the handlers here and the evaluation budget set it.
extern volatile std::sig_atomic_t outoftime;

// Installs the handlers of the termination, interrupt, abort, segmentation
// fault, illegal instruction and floating-point signals.
void install_signal_handlers();

// Ignores the broken-pipe signal.
void ignore_broken_pipes();

// Runs fatal for the recorded signal.  Call only at a safe point.
[[noreturn]] void handle_pending_signal();

// The check the interpreter and the backend make at their safe points.
inline void check_pending_signal() {
    if (pending_signal) [[unlikely]]
        handle_pending_signal();
}
