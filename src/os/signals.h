// os/signals.h - installing and resetting signal handlers over POSIX.
#pragma once

#include <cstddef>

typedef void (*signal_handler_t)(int);

// Installs handler for sig, run on the signal stack when one is set.  With
// nodefer set, the signal stays deliverable while its own handler runs, so
// that a fault inside the handler reaches the handler again instead of
// killing the process.
void set_signal_handler(int sig, signal_handler_t handler, bool nodefer);

// Gives the handlers a stack of their own of `bytes` bytes, so that a fault
// caused by running out of the ordinary stack can still be handled.
bool use_signal_stack(size_t bytes);

// The signal is ignored from now on.
void ignore_signal(int sig);

// The signal's default action is restored.
void default_signal(int sig);

// Restores the default handlers of the abort and illegal-instruction
// signals and aborts the process, so that no handler of ours can catch the
// abort and loop.
[[noreturn]] void abort_process();
