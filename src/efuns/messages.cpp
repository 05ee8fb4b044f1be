// efuns/messages.cpp - the efuns that send text to objects: tell_object,
// say, tell_room, shout, write, message.
#include <cstring>
#include <string>
#include <vector>

#include "base/limits.h"
#include "efuns/object_results.h"
#include "values/object.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "world/otable.h"
#include "world/simulate.h"

// The exclusion argument as an array (new reference), or null.
static array* exclusion_list(svalue* v) {
    // Both branches hand the caller one reference to drop with free_array(): a passed array is
    // shared and counted once more, while a single object is wrapped in a new array of one.
    if (v->type == T_ARRAY) {
        v->u.arr->ref++;
        return v->u.arr;
    }
    if (v->type == T_OBJECT) {
        array* a = allocate_empty_array(1);
        set_object_item(&a->item[0], v->u.ob);
        return a;
    }
    return nullptr;
}

void f_tell_object() {
    object* ob = sp[-1].u.ob;
    const char* text = sp->u.string;
    check_legal_string(text);
    tell_object(ob, text, static_cast<int>(std::strlen(text)));
    pop_2_elems();
}

void f_say() {
    int n = st_num_arg;
    // The exclusion, when given, is the last argument, so sp points at it. The message is the
    // first argument, n - 1 slots below sp.
    array* avoid = n > 1 ? exclusion_list(sp) : nullptr;
    say(sp - n + 1, avoid);
    if (avoid)
        free_array(avoid);
    pop_n_elems(n);
}

void f_tell_room() {
    int n = st_num_arg;
    svalue* room_arg = sp - n + 1;
    // An unknown name and a destructed room end in the same gone() test, which raises its error
    // before any exclusion array is allocated.
    object* room = room_arg->type == T_STRING ? find_object(room_arg->u.string) : room_arg->u.ob;
    if (gone(room))
        error("Bad argument 1 to tell_room()\n");
    array* avoid = n > 2 ? exclusion_list(sp) : nullptr;
    tell_room(room, room_arg + 1, avoid);
    if (avoid)
        free_array(avoid);
    pop_n_elems(n);
}

void f_shout() {
    shout_string(sp->u.string);
    pop_stack();
}

void f_write() {
    do_write(sp);
    pop_stack();
}

void f_message() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    array* targets;
    svalue* t = &args[2];
    // The targets are brought into array form for do_message(). An array argument gets an extra
    // reference and any other value is copied into a new array of one, so the free_array() below
    // balances both cases.
    if (t->type == T_ARRAY) {
        targets = t->u.arr;
        targets->ref++;
    } else {
        targets = allocate_empty_array(1);
        assign_svalue_no_free(&targets->item[0], t);
    }
    array* exclude = n > 3 ? exclusion_list(&args[3]) : nullptr;
    do_message(&args[0], &args[1], targets, exclude, 1);
    free_array(targets);
    if (exclude)
        free_array(exclude);
    pop_n_elems(n);
}
