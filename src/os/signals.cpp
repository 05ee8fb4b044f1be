// os/signals.cpp - installing and resetting signal handlers over POSIX.
#include "os/signals.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

void set_signal_handler(int sig, signal_handler_t handler, bool nodefer) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    // With an empty mask, other signals can still interrupt the running handler.
    sigemptyset(&sa.sa_mask);
    // SA_RESTART is not set, so a blocking call that the handler interrupts can fail with EINTR,
    // which callers must expect.
    sa.sa_flags = (nodefer ? SA_NODEFER : 0) | SA_ONSTACK;
    sigaction(sig, &sa, nullptr);
}

bool use_signal_stack(size_t bytes) {
    // Kept for the life of the process, since the kernel goes on using this memory after the call
    // returns.
    static void* area = nullptr;
    if (!area) {
        area = std::malloc(bytes);
        if (!area)
            return false;
    }
    stack_t st;
    memset(&st, 0, sizeof st);
    st.ss_sp = area;
    st.ss_size = bytes;
    return sigaltstack(&st, nullptr) == 0;
}

void ignore_signal(int sig) {
    signal(sig, SIG_IGN);
}

void default_signal(int sig) {
    signal(sig, SIG_DFL);
}

void abort_process() {
    default_signal(SIGABRT);
    default_signal(SIGILL);
    abort();
}
