// vm/world_hooks.h - what the machine asks of the world above it.
//
// The VM never names the world.  Calls by object name, error recovery and
// function pointers need a few of its services; the world fills this
// table in before the driver starts (world/links.cpp), and the roof adds
// the one answer that lives in the efun families (driver/links.cpp).
#pragma once

struct object;
struct svalue;

struct vm_world_hooks {
    // Normalises the name and looks it up, loading the object when
    // absent; null for a destructed or missing object.  May run LPC code.
    object* (*find_object)(const char* name);
    // Looks the name up only.
    object* (*find_object2)(const char* name);
    // Whether a hidden object is visible to current_object.
    bool (*object_visible)(object* ob);
    // Delivers text to an object (a user's connection, or catch_tell).
    void (*tell_object)(object* ob, const char* text, int len);
    // Sets or clears an object's heart beat; 1 on success.
    int (*set_heart_beat)(object* ob, int n);
    // Position of the command-giver stack, and unwinding it back to a
    // position saved earlier (error recovery).
    int (*command_giver_depth)();
    void (*unwind_command_givers)(int depth);
    // Whether ob has a replace_program() request waiting.
    bool (*replace_program_pending)(object* ob);
    // The parse_command operator's matching (its lvalue arguments make it
    // an operator of the machine; the matching is an efun family).
    int (*parse_command)(svalue* cmd, svalue* ob_or_array, svalue* pattern, svalue* slots, int num_arg);
};
extern vm_world_hooks vm_world;
