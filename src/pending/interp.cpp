// pending/interp.cpp - weak placeholders for routines and state other parts
// of the driver provide.  Each real definition replaces its placeholder at
// link time.
#include "vm/error.h"
#include "world/object.h"

__attribute__((weak)) object* master_ob = nullptr;
__attribute__((weak)) object* simul_efun_ob = nullptr;
__attribute__((weak)) int32_t current_time = 0;
__attribute__((weak)) object* restrict_destruct = nullptr;
__attribute__((weak)) int num_objects_this_thread = 0;
__attribute__((weak)) simul_info* simuls = nullptr;

__attribute__((weak)) object* command_giver = nullptr;
__attribute__((weak)) void tell_object(object*, const char*, int) {}
__attribute__((weak)) int set_heart_beat(object*, int) { return 0; }

__attribute__((weak)) int command_giver_depth() { return 0; }
__attribute__((weak)) void unwind_command_givers(int) {}

__attribute__((weak)) object* find_object(const char* name) {
    error("find_object (loading /%s) is not built yet\n", name);
}
__attribute__((weak)) object* find_object2(const char*) { return nullptr; }
__attribute__((weak)) bool object_visible(object*) { return true; }

// Minimal destruction until the world code provides the full protocol.
__attribute__((weak)) void destruct_object(object* ob) {
    ob->flags |= O_DESTRUCTED;
}
