// pending/world.cpp - weak stand-ins for what the world calls in the
// connection, command and socket layers and in replace_program.  Each real
// definition replaces its stand-in at link time.  Without connections there
// is nothing to wait for: the network step only sleeps.
#include <time.h>

#include <cstdio>

#include "world/hooks.h"

#define PENDING __attribute__((weak))

PENDING void add_message(object*, const char* data, int len) {
    fprintf(stderr, "%.*s", len, data);
}
PENDING void process_network(int timeout_ms) {
    if (timeout_ms <= 0)
        return;
    struct timespec ts;
    ts.tv_sec = timeout_ms / 1000;
    ts.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
    nanosleep(&ts, nullptr);
}
PENDING bool process_user_command() { return false; }
PENDING int max_users() { return 0; }
PENDING void remove_interactive(object*, int) {}
PENDING void save_ed_buffer(object*) {}
PENDING void remove_sent(object*, object*) {}
PENDING void free_sentences(object*) {}
PENDING void remove_living_name(object*) {}
PENDING void clear_snoops_by(object*) {}
PENDING void close_referencing_sockets(object*) {}
PENDING void replace_programs() {}
PENDING bool replace_programs_pending() { return false; }
PENDING void reconnect_addr_server() {}
