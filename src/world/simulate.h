// world/simulate.h - the life of objects: loading, cloning, destruction,
// environments with the init() protocol, message delivery, light, the
// command-giver stack and hidden objects.
//
// Every routine here may run LPC code (create, init, move_or_destruct,
// catch_tell, id, the master's applies); callers re-check O_DESTRUCTED and
// environments afterwards.
#pragma once

#include <cstdint>

struct object;
struct svalue;
struct array;

extern object* obj_list;            // every live object, newest first
extern object* obj_list_destruct;   // destructed objects not yet freed
extern int num_hidden;              // objects with O_HIDDEN
extern int num_hidden_users;        // interactive ones among them

// Loading and finding.
object* int_load_object(const char* name);
object* load_virtual_object(const char* name, int count);
object* clone_object(const char* name, int num_arg);
void give_uid_to_object(object* ob);
void call_create(object* ob, int num_arg);
void reset_object(object* ob);
void reload_object(object* ob);

// The random part of the reset delay: t/2 + random(t/2), 0 when t/2 is 0.
int32_t reset_delay();

// The time `delay` seconds after `now`, held at the ends of the int range
// rather than overflowing: a huge configured or LPC-given delay means never.
inline int32_t time_after(int32_t now, int64_t delay) {
    int64_t t = static_cast<int64_t>(now) + delay;
    return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int32_t>(t);
}

// Destruction, second phase (between backend turns).
void destruct2(object* ob);
void remove_destructed_objects();

// Environments.
void move_object(object* item, object* dest);
void setup_new_commands(object* dest, object* item);
object* object_present(svalue* v, object* where);
object* object_present2(const char* id, object* first);
void add_light(object* ob, int n);

// Messages.
void tell_npc(object* ob, const char* text);
void tell_room(object* room, svalue* v, array* avoid);
void say(svalue* v, array* avoid);
void shout_string(const char* text);
void do_write(svalue* v);
void print_svalue(svalue* v);
void check_legal_string(const char* text);
void do_message(svalue* cls, svalue* msg, array* targets, array* exclude, int recurse);

// Destructs ob: inventories, shadows, the name table, then the record is
// marked and its variables dropped.  May run LPC code.
void destruct_object(object* ob);

// Delivers text to an object (a user's connection, or catch_tell).
void tell_object(object* ob, const char* text, int len);

// Normalises the name and looks it up, loading the object when absent;
// null for a destructed or missing object.  May run LPC code.
object* find_object(const char* name);
// Looks the name up only.
object* find_object2(const char* name);
// Whether a hidden object is visible to current_object.
bool object_visible(object* ob);

// Command givers.  command_giver_depth is the position of the stack;
// unwind_command_givers goes back to a position saved earlier (error
// recovery).
int command_giver_depth();
void unwind_command_givers(int depth);
void save_command_giver(object* ob);
void restore_command_giver();
void set_command_giver(object* ob);

// Hiding.
bool valid_hide(object* ob);

// The objects of obj_list that are shown and pass the filter (new array).
array* get_objects(bool (*filter)(object*, void*), void* data);

// The innermost object that ob shadows, following its shadowing links.
object* innermost_shadow(object* ob);

// Runs pending replace_program requests; whether any are pending.
void replace_programs();
bool replace_programs_pending();

// -c: every compilation is logged to the debug log.
extern int comp_flag;
