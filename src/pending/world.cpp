// pending/world.cpp - weak stand-ins for what the world calls in parts of
// the driver that are not built yet (the line editor, LPC sockets,
// replace_program).  Each real definition replaces its stand-in at link
// time.
#include "world/hooks.h"

#define PENDING __attribute__((weak))

PENDING void save_ed_buffer(object*) {}
PENDING void close_referencing_sockets(object*) {}
PENDING void replace_programs() {}
PENDING bool replace_programs_pending() { return false; }
