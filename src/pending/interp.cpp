// pending/interp.cpp - weak placeholders for routines other parts of the
// driver provide.  Each real definition replaces its placeholder at link
// time.
#include "vm/error.h"
#include "world/object.h"

struct program;

__attribute__((weak)) void free_prog(program*) {}

__attribute__((weak)) void free_string(char*) {}

// Minimal destruction until the world code provides the full protocol.
__attribute__((weak)) void destruct_object(object* ob) {
    ob->flags |= O_DESTRUCTED;
}
