// efuns/users.cpp - the efuns of connections: input, snoop, addresses,
// terminal negotiation, users and interactive objects.
//
// Each body follows the efun calling convention: the arguments are the
// top st_num_arg values (one value at sp for the one-argument codes) and
// the result replaces them.
#include <cstring>
#include <vector>

#include "base/limits.h"
#include "base/rc.h"
#include "vm/efun_table.h"
#include "net/add_action.h"
#include "net/comm.h"
#include "net/telnet.h"
#include "values/array.h"
#include "values/buffer.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "efuns/connection_results.h"
#include "world/simulate.h"

namespace {

// input_to and get_char: function, optional flags, extra arguments.
int register_input(int char_mode) {
    // With n = 3, args is sp - 2, so args[0] is the function and args[1] and args[2] follow it.
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    int flags = 0;
    int first_extra = 1;
    // A number in second place is taken as flags. Arguments (f, 7) therefore give flags 7 and no
    // extras, while (f, 0, 7) passes 7 on to the function.
    if (n > 1 && args[1].type == T_NUMBER) {
        flags = args[1].u.number;
        first_extra = 2;
    }
    // Bit 4 is forced to follow char_mode, so the caller's flags cannot choose between the two
    // efuns' modes.
    if (char_mode)
        flags |= 4;
    else
        flags &= ~4;
    if (gone(command_giver))
        return 0;
    sentence* s = alloc_sentence();
    // A refused registration must hand the sentence back here, because nothing else points to it
    // yet.
    if (!set_call(command_giver, s, flags)) {
        free_sentence(s);
        return 0;
    }
    interactive* ip = command_giver->interactive;
    int extras = n - first_extra;
    if (extras > 0) {
        // The extra arguments are moved, not copied: the array takes over their references, and
        // const0 is left in the stack slots so that the caller's pop_n_elems does not release them
        // a second time.
        array* a = allocate_empty_array(extras);
        for (int i = 0; i < extras; i++) {
            a->item[i] = args[first_extra + i];
            args[first_extra + i] = const0;
        }
        ip->input_args = a;
        ip->num_input_args = extras;
    }
    // args[0] is still popped by the caller, so the sentence needs a hold of its own: one more
    // reference for a function value, a shared string for a name. V_FUNCTION later tells which of
    // the two to call and to release.
    if (args[0].type == T_FUNCTION) {
        s->function.f = args[0].u.fp;
        args[0].u.fp->ref++;
        s->flags = V_FUNCTION;
    } else {
        s->function.s = make_shared_string(args[0].u.string);
    }
    // This reference belongs to the pending input and is given back when the input is delivered or
    // dropped.
    s->ob = current_object;
    if (s->ob)
        add_ref(s->ob, "input_to");
    return 1;
}

}  // namespace

void f_find_player() {
    object* ob = find_living_object(sp->u.string, 1);
    put_object(ob);
}

void f_query_idle() {
    int idle = query_idle(arg_object(sp));
    put_number(idle);
}

void f_query_snoop() {
    put_object(query_snoop(arg_object(sp)));
}

void f_query_snooping() {
    put_object(query_snooping(arg_object(sp)));
}

void f_in_input() {
    object* ob = arg_object(sp);
    put_number(ob && ob->interactive && ob->interactive->pending_input ? 1 : 0);
}

void f_input_to() {
    int r = register_input(0);
    pop_n_elems(st_num_arg);
    push_number(r);
}

void f_get_char() {
    int r = register_input(1);
    pop_n_elems(st_num_arg);
    push_number(r);
}

void f_exec() {
    object* new_ob = arg_object(sp - 1);
    object* old = arg_object(sp);
    int r = 0;
    if (new_ob && old) {
        // The two errors are raised only when both arguments yield an object. If either yields
        // none, the result is 0 without an error.
        if (new_ob->interactive)
            error("Bad argument 1 to exec()\n");
        if (!old->interactive)
            error("Bad argument 2 to exec()\n");
        r = replace_interactive(new_ob, old);
    }
    pop_2_elems();
    push_number(r);
}

void f_query_host_name() {
    copy_and_push_string(query_host_name());
}

static void query_ip_common(const char* (*query)(object*)) {
    object* ob = nullptr;
    if (st_num_arg > 0) {
        ob = arg_object(sp);
        pop_stack();
        // An argument without an object is answered here, so query receives null only when no
        // argument was given.
        if (!ob) {
            push_number(0);
            return;
        }
    }
    const char* text = query(ob);
    if (text)
        copy_and_push_string(text);
    else
        push_number(0);
}

void f_query_ip_name() {
    query_ip_common(query_ip_name);
}

void f_query_ip_number() {
    query_ip_common(query_ip_number);
}

void f_query_ip_port() {
    object* ob = command_giver;
    if (st_num_arg > 0) {
        ob = arg_object(sp);
        pop_stack();
    }
    push_number(!gone(ob) && ob->interactive ? ob->interactive->local_port : 0);
}

void f_snoop() {
    if (st_num_arg == 1) {
        object* snooper = arg_object(sp);
        // A single argument ends the snooping. On success nothing is written, which leaves the
        // snooper itself as the result.
        if (!snooper || !new_set_snoop(snooper, nullptr))
            put_number(0);
        return;
    }
    object* snooper = arg_object(sp - 1);
    object* target = arg_object(sp);
    int ok = snooper && target && new_set_snoop(snooper, target);
    if (!ok) {
        pop_2_elems();
        push_number(0);
        return;
    }
    // The target stays as the result.
    free_svalue(sp - 1);
    // The target moves down into the freed slot and sp drops by one. The number of slots holding
    // it stays the same, so its reference count is not touched.
    sp[-1] = *sp;
    sp--;
}

void f_resolve() {
    int r = query_addr_number(sp[-1].u.string, sp);
    pop_2_elems();
    push_number(r);
}

void f_act_mxp() {
    if (interactive* ip = current_connection())
        send_seq(ip, telnet::will_mxp);
}

void f_request_term_type() {
    if (interactive* ip = giver_connection())
        send_seq(ip, telnet::term_query);
}

void f_start_request_term_type() {
    if (interactive* ip = giver_connection())
        send_seq(ip, telnet::do_ttype);
}

void f_request_term_size() {
    if (interactive* ip = giver_connection())
        send_seq(ip, telnet::do_naws);
}

// Connection queries and output of the object and world family.

void f_interactive() {
    object* ob = arg_object(sp);
    put_number(ob && ob->interactive ? 1 : 0);
}

void f_has_mxp() {
    object* ob = arg_object(sp);
    put_number(ob && ob->interactive && (ob->interactive->conn_flags & CF_MXP) ? 1 : 0);
}

// Tests a flag of the object and not its connection, so the answer does not depend on
// ob->interactive.
void f_userp() {
    object* ob = arg_object(sp);
    put_number(ob && (ob->flags & O_ONCE_INTERACTIVE) ? 1 : 0);
}

void f_remove_interactive() {
    object* ob = arg_object(sp);
    int r = 0;
    // A connection already marked as closing is left alone and gives 0. The extra reference keeps
    // ob allocated while its connection is taken down.
    if (ob && ob->interactive && !(ob->interactive->conn_flags & CF_CLOSING)) {
        add_ref(ob, "remove_interactive");
        remove_interactive(ob, 0);
        free_object(ob, "remove_interactive");
        r = 1;
    }
    put_number(r);
}

void f_receive() {
    if (interactive* ip = current_connection()) {
        (void)ip;
        if (sp->type == T_STRING) {
            size_t len = svalue_strlen(sp);
            // A string of exactly 8192 characters passes and one of 8193 is an error. The limit
            // applies to strings only, not to buffers.
            if (len > 8192)
                error("Printable strings limited to length of %d.\n", 8192);
            add_message(current_object, sp->u.string, len);
        } else if (sp->type == T_BUFFER) {
            add_binary_message(current_object, sp->u.buf->item, sp->u.buf->size);
        }
    }
    pop_stack();
}

void f_flush_messages() {
    if (st_num_arg > 0) {
        object* ob = arg_object(sp);
        if (ob && ob->interactive)
            flush_message(ob->interactive);
        pop_stack();
        return;
    }
    flush_all_user_output();
}

void f_users() {
    // The owners are collected first because the array must be allocated with its final size,
    // which is known only after closing, ownerless and hidden connections have been skipped.
    std::vector<object*> found;
    for (int i = 0; i < user_slots; i++) {
        interactive* ip = all_users[i];
        if (!ip || (ip->conn_flags & CF_CLOSING) || gone(ip->owner))
            continue;
        if ((ip->owner->flags & O_HIDDEN) && !object_visible(ip->owner))
            continue;
        found.push_back(ip->owner);
    }
    array* a = allocate_empty_array(found.size());
    for (size_t k = 0; k < found.size(); k++) {
        a->item[k].type = T_OBJECT;
        a->item[k].subtype = 0;
        a->item[k].u.ob = found[k];
        // The array holds a counted reference to each object, as the pointers in found are only
        // borrowed.
        add_ref(found[k], "users");
    }
    push_refed_array(a);
}
