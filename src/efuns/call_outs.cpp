// efuns/call_outs.cpp - the efuns of call_outs, heart beats, resets and
// the load averages.
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "world/load_average.h"
#include "world/call_out.h"
#include "world/heart_beat.h"
#include "values/object.h"
#include "world/simulate.h"

// Arguments are the function, the delay, then any extras for the callback: with five arguments n -
// 2 is 3, starting at args + 2. Without a live current object nothing is scheduled and the handle
// stays 0.
void f_call_out() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    int handle = 0;
    if (current_object && !(current_object->flags & O_DESTRUCTED))
        handle = new_call_out(current_object, &args[0], args[1].u.number, n - 2, args + 2);
    pop_n_elems(n);
    push_number(handle);
}

// Without arguments there is nothing to pop, so that branch only pushes its 0. A string selects
// among the current object's call_outs, while a number is looked up as a handle without regard to
// the current object.
void f_remove_call_out() {
    int result;
    if (st_num_arg == 0) {
        remove_all_call_out(current_object);
        push_number(0);
        return;
    }
    if (sp->type == T_STRING)
        result = remove_call_out(current_object, sp->u.string);
    else
        result = remove_call_out_by_handle(sp->u.number);
    pop_stack();
    push_number(result);
}

void f_find_call_out() {
    int result = sp->type == T_STRING ? find_call_out(current_object, sp->u.string)
                                      : find_call_out_by_handle(sp->u.number);
    pop_stack();
    push_number(result);
}

void f_call_out_info() {
    push_refed_array(get_all_call_outs());
}

void f_set_heart_beat() {
    int n = sp->u.number;
    pop_stack();
    set_heart_beat(current_object, n);
}

void f_query_heart_beat() {
    int n = query_heart_beat(sp->u.ob);
    pop_stack();
    push_number(n);
}

void f_heart_beats() {
    push_refed_array(get_heart_beats());
}

// With a single argument sp is the object itself, so the delay may be read from sp only when n >
// 1; otherwise reset_delay() supplies it.
void f_set_reset() {
    int n = st_num_arg;
    object* ob = (sp - n + 1)->u.ob;
    if (n > 1)
        ob->next_reset = time_after(current_time, sp->u.number);
    else
        ob->next_reset = time_after(current_time, reset_delay());
    pop_n_elems(n);
}
