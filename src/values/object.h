// values/object.h - the run-time object record.
//
// An object ties a program to its own variable values, a name and a place
// in the world.  The record and its variables are one allocation: the
// `variables` array at the end has one slot per global of the program
// (inherited ones included), or one slot when there are none.
//
// Invariants:
//   - `ref` counts every svalue, list and pointer that holds the object;
//     the record is freed only when the last reference goes;
//   - a destructed object keeps its name and program until it is freed,
//     but every operation tests O_DESTRUCTED first;
//   - `name` is malloced, has no leading '/' and no trailing ".c".
#pragma once

#include "base/clock.h"   // current_time

#include <cstdint>

#include "values/svalue.h"

struct program;
struct interactive;
struct sentence;
struct userid;
struct function_entry;

// Object flags.
constexpr uint16_t O_HEART_BEAT       = 0x1;     // in the heart-beat table
constexpr uint16_t O_IS_WIZARD        = 0x2;     // shown error locations instead of the default text
constexpr uint16_t O_ENABLE_COMMANDS  = 0x4;     // living: gets init(), hears say, runs commands
constexpr uint16_t O_CLONE            = 0x8;     // made by clone_object
constexpr uint16_t O_DESTRUCTED       = 0x10;    // destructed; waits for its last reference
constexpr uint16_t O_ONCE_INTERACTIVE = 0x40;    // was interactive at some time
constexpr uint16_t O_RESET_STATE      = 0x80;    // nothing called since create or the last reset
constexpr uint16_t O_WILL_CLEAN_UP    = 0x100;   // the program defines clean_up
constexpr uint16_t O_VIRTUAL          = 0x200;   // made by the master's compile_object
constexpr uint16_t O_HIDDEN           = 0x400;   // hidden by set_hide
constexpr uint16_t O_HAS_SOCKETS      = 0x800;   // owns LPC sockets
constexpr uint16_t O_WILL_RESET       = 0x1000;  // reset() is to be called
constexpr uint16_t O_SNOOPING         = 0x8000;  // snoops a user

struct object {
    uint16_t ref;                 // references held
    uint16_t flags;               // O_ flags
    char* name;                   // malloced, no leading '/', no ".c"
    object* name_chain;           // next in the same chain of the name table
    int32_t birth_time;           // current_time at load; clones copy the blueprint's
    int32_t next_reset;           // time after which reset() is due
    int32_t time_of_ref;          // time of the last apply into the object
    program* prog;                // shared with every object of the same file
    object* next_all;             // next in obj_list (or obj_list_destruct)
    object* prev_all;             // previous in obj_list
    object* next_sibling;         // next object in the same environment
    object* inventory_head;       // first object inside this one
    object* environment;          // where this object is, or null
    struct interactive* interactive;  // connection record of a connected user, or null
    char* replaced_program;       // counted string from replace_program, or null
    int16_t total_light;          // own light plus the light of the inventory
    object* shadowing;            // the object this one shadows
    object* shadowed_by;          // the object that shadows this one
    sentence* actions;            // add_action sentences usable by this object
    object* living_chain;         // chain in the living-name table
    char* living_name;            // shared string from set_living_name, or null
    userid* uid;                  // creator uid
    userid* euid;                 // effective uid; null: may not load or clone
    svalue variables[];           // one slot per global of `prog` (g++ extension)
};

// Statistics of the allocated records.
extern long tot_alloc_object;        // records alive
extern long tot_alloc_object_size;   // their bytes

// Returns a new zeroed record with room for num_vars variables (at least
// one slot), ref 1, every variable `const0u`.  Counts it in the statistics.
// The caller fills in name, prog and the links.
object* get_empty_object(int num_vars);

// Takes one new reference to ob under the reference ceiling: when ob
// already holds more than 32000 references it is destructed and
// "ref count too high!\n" is raised.
void add_ref(object* ob, const char* tag);

// Drops one reference; when it was the last, the record is freed with
// dealloc_object().  A live object reaching 0 is fatal.  `tag` names the
// releasing caller for that message.
void free_object(object* ob, const char* tag);

// Releases the record whose count has reached 0: its program reference,
// replaced_program, name and the block.  A live object here is fatal
// ("... ref count 0, but not destructed ...").
void dealloc_object(object* ob, const char* tag);

// What the records ask of the world above them, filled in by
// world/links.cpp.
struct object_record_hooks {
    // Destructs ob (world/simulate.h: destruct_object).  May run LPC code.
    void (*destruct)(object* ob);
};
extern object_record_hooks object_hooks;

// ---------------------------------------------------------------------------
// The well-known objects, this_player() and the simul_efun table: state
// the machine reads and the world sets.  They are plain pointers to these
// records, so they are defined here (values/object.cpp), below every floor
// that reads or sets them.

extern object* master_ob;              // the master object, or null
extern object* simul_efun_ob;          // the simul_efun object, or null
extern object* restrict_destruct;      // the only object move_or_destruct may destruct
extern int num_objects_this_thread;    // depth of nested loads

extern object* command_giver;         // this_player(), or null

// One simul_efun: its function entry (null when it vanished on a reload)
// and its index in the simul_efun object's function index space.
struct simul_info {
    function_entry* func;
    int index;
};
extern simul_info* simuls;
