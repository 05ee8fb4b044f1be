// efuns/commands.cpp - the efuns of commands and living objects:
// this_player, living, enable_commands, disable_commands, command,
// add_action, remove_action, query_verb, commands, notify_fail,
// query_notify_fail, set_living_name, find_living, livings, named_livings.
#include <cstring>
#include <vector>

#include "base/limits.h"
#include "base/rc.h"
#include "net/add_action.h"
#include "net/comm.h"
#include "net/telnet.h"
#include "values/array.h"
#include "values/buffer.h"
#include "values/object.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "efuns/connection_results.h"
#include "world/simulate.h"

// The answer is the evaluation cost of the command, taken as the drop in the remaining budget:
// 5000 before and 4200 after gives 800. A command that fails gives 0, as does a current object
// that is gone.
void f_command() {
    object* ob = current_object;
    if (gone(ob)) {
        put_number(0);
        return;
    }
    size_t len = svalue_strlen(sp);
    // 999 characters plus the terminating zero exactly fill buf, so raising this limit means
    // enlarging the buffer too.
    if (len > 999)
        error("Too long command.\n");
    char buf[1000];
    memcpy(buf, sp->u.string, len);
    buf[len] = '\0';
    int64_t before = get_eval();
    int ok = parse_command(buf, ob);
    int64_t after = get_eval();
    put_number(ok ? (int)(before - after) : 0);
}

void f_set_living_name() {
    set_living_name(current_object, sp->u.string);
    pop_stack();
}

void f_find_living() {
    object* ob = find_living_object(sp->u.string, 0);
    put_object(ob);
}

void f_notify_fail() {
    interactive* ip = giver_connection();
    if (ip) {
        // Must come before the new value is stored: the assignments below overwrite fail_message
        // without freeing it, and the string branch does not reset CF_FAIL_IS_FUNCTION.
        clear_notify(command_giver);
        if (sp->type == T_STRING) {
            ip->fail_message.type = T_STRING;
            ip->fail_message.subtype = STRING_SHARED;
            ip->fail_message.u.string = make_shared_string(sp->u.string);
        } else if (sp->type == T_FUNCTION) {
            ip->fail_message = *sp;
            // The plain struct copy above counts no reference. This one belongs to fail_message
            // and outlives the pop of the argument below.
            sp->u.fp->ref++;
            ip->conn_flags |= CF_FAIL_IS_FUNCTION;
        }
    }
    pop_stack();
}

void f_query_notify_fail() {
    interactive* ip = giver_connection();
    if (ip && ip->fail_message.type != T_NUMBER) {
        // The slot is claimed by hand, so room is checked before sp moves. The assignment must not
        // free, because the new top slot holds no live value yet.
        check_stack_room(1);
        ++sp;
        assign_svalue_no_free(sp, &ip->fail_message);
    } else {
        push_number(0);
    }
}

// Only the two low bits of the third argument count, so 6 acts as 2, and leaving it out means 0.
// With an array of verbs the same function and flags are registered for each string in it; other
// elements are skipped silently.
void f_add_action() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    int flags = n > 2 ? (args[2].u.number & 3) : 0;
    if (args[1].type == T_STRING) {
        add_action(&args[0], args[1].u.string, flags);
    } else if (args[1].type == T_ARRAY) {
        array* verbs = args[1].u.arr;
        for (int i = 0; i < verbs->size; i++)
            if (verbs->item[i].type == T_STRING)
                add_action(&args[0], verbs->item[i].u.string, flags);
    }
    pop_n_elems(n);
}

void f_query_verb() {
    if (last_verb)
        copy_and_push_string(last_verb);
    else
        push_number(0);
}

// Searches the command giver's actions, or the current object's own when the giver is gone, and
// removes at most the first match. The answer is 1 if one was removed, else 0.
void f_remove_action() {
    object* user = gone(command_giver) ? current_object : command_giver;
    int removed = 0;
    if (user && !gone(current_object)) {
        const char* fun = sp[-1].u.string;
        const char* verb = sp->u.string;
        // link addresses the pointer that leads to s, so unlinking the head of the list and a
        // later sentence are the same assignment.
        for (sentence** link = &user->actions; *link; link = &(*link)->next) {
            sentence* s = *link;
            // The V_FUNCTION test has to precede the strcmp, since function.s is read as a name
            // only when that flag is clear. Actions set by another object never match.
            if (s->ob == current_object && !(s->flags & V_FUNCTION) && strcmp(s->function.s, fun) == 0 &&
                strcmp(s->verb, verb) == 0) {
                *link = s->next;
                free_sentence(s);
                illegal_sentence_action = 1;
                illegal_sentence_ob = current_object;
                removed = 1;
                break;
            }
        }
    }
    // fun and verb point into these two arguments, so they are popped only after the search.
    pop_2_elems();
    push_number(removed);
}

void f_commands() {
    if (gone(current_object)) {
        push_refed_array(allocate_empty_array(0));
        return;
    }
    push_refed_array(commands(current_object));
}

void f_livings() {
    push_refed_array(livings());
}

void f_named_livings() {
    push_refed_array(named_livings());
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

void f_living() {
    // The flag is read before the pop, which may release the last reference to the object.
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
    // Another object acting as command giver is left in place; only the object giving up its
    // commands stops being the giver.
    if (command_giver == current_object)
        set_command_giver(nullptr);
}
