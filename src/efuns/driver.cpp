// efuns/driver.cpp - small efuns over the object record and the
// driver state that every LPC program, and the test mudlib, relies on:
// this_object, this_player, file_name, living, enable_commands and
// disable_commands, shutdown, debug_message.
#include <cstring>

#include "base/debug_log.h"
#include "efuns/driver_hooks.h"
#include "vm/efun_table.h"
#include "net/comm.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/simulate.h"

driver_hook_table driver_hooks = {};

static inline bool gone(const object* ob) { return !ob || (ob->flags & O_DESTRUCTED); }

void f__this_object() {
    if (gone(current_object))
        push_number(0);
    else
        push_object(current_object);
}

// this_player(0) is the command giver; this_player(1) (this_interactive)
// the user whose typed command is running, which stays the same while the
// command giver changes (command(), a call made with another giver).
void f_this_player() {
    int interactive_only = sp->u.number;
    pop_stack();
    object* ob = interactive_only ? current_interactive : command_giver;
    if (gone(ob))
        push_number(0);
    else
        push_object(ob);
}

void f_file_name() {
    char* name = add_slash(sp->u.ob->name);
    pop_stack();
    push_malloced_string(name);
}

void f_living() {
    int yes = (sp->u.ob->flags & O_ENABLE_COMMANDS) ? 1 : 0;
    pop_stack();
    push_number(yes);
}

void f_enable_commands() {
    if (gone(current_object))
        return;
    current_object->flags |= O_ENABLE_COMMANDS;
    set_command_giver(current_object);
}

void f_disable_commands() {
    if (gone(current_object))
        return;
    current_object->flags &= static_cast<uint16_t>(~O_ENABLE_COMMANDS);
    if (command_giver == current_object)
        set_command_giver(nullptr);
}

void f_shutdown() {
    int code = st_num_arg ? sp->u.number : 0;
    if (st_num_arg)
        pop_stack();
    driver_hooks.shutdown_now(code);
}

void f_debug_message() {
    debug_message("%s\n", sp->u.string);
    pop_stack();
}
