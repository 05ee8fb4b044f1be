// compiler/world_interface.h - the questions the compiler asks the world.
//
// The compiler sits below the world and never names it.  What it must know
// of the running world (which objects are loaded, the simul_efuns, the
// master's answers) it asks through compiler_world, which the world fills
// in before the driver starts (world/links.cpp).
#pragma once

struct object;
struct program;

struct compiler_world_interface {
    // The loaded object of a name (no leading "/", no ".c"), without
    // loading it; null when there is none.
    object* (*find_loaded_object)(const char* name);
    // The simul_efun object's program, when that object exists and has a
    // name; else null.
    program* (*simul_efun_program)();
    // The return type of a simul_efun.
    int (*simul_efun_return_type)(int index);
    // The master's valid_override: whether efun::name may be used in file.
    bool (*valid_override)(const char* file, const char* efun_name, const char* main_file);
    // Reports a compile error or warning (the master's log_error, or the
    // debug log).
    void (*log_error)(const char* file, int line, const char* msg, int warning);
};
extern compiler_world_interface compiler_world;

// The loaded object of a name: through find_loaded_object_hook when it is
// set (a test harness keeping its own objects), else the world's answer.
object* find_loaded_object(const char* name);
extern object* (*find_loaded_object_hook)(const char* name);
