// os/signals.cpp - installing and resetting signal handlers over POSIX.
#include "os/signals.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

// Sets signal dispositions through sigaction and signal, without reporting failures to the caller.
void set_signal_handler(int sig, signal_handler_t handler, bool nodefer) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = nodefer ? SA_NODEFER : 0;
    sigaction(sig, &sa, nullptr);
}

void ignore_signal(int sig) {
    signal(sig, SIG_IGN);
}

void default_signal(int sig) {
    signal(sig, SIG_DFL);
}

void abort_process() {
    // Both resets must come before abort, which raises SIGABRT and would otherwise run an
    // installed handler first.
    default_signal(SIGABRT);
    default_signal(SIGILL);
    abort();
}
