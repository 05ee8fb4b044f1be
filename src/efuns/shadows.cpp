// efuns/shadows.cpp - the efuns that put an object in front of another
// (shadow), take it out again and ask about the chain.
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/shadow.h"

// Replaces the n arguments by the object, or 0 when it is missing or gone.
// A live object is held by the object table, so dropping the arguments
// cannot free it.
static void return_object(object* ob, int n) {
    pop_n_elems(n);
    if (object_is_gone(ob))
        push_number(0);
    else
        push_object(ob);
}

void f_shadow() {
    object* ob = sp[-1].u.ob;
    if (sp->u.number == 0) {
        return_object(ob->shadowed_by, 2);
        return;
    }
    object* self = current_object;
    if (ob == self)
        error("shadow: Can't shadow self\n");
    object* shadowed = nullptr;
    // The master's answer runs LPC code, which may destruct either object
    // or link them elsewhere meanwhile: the state is checked again after.
    if (validate_shadowing(ob) && !object_is_gone(self) && !object_is_gone(ob) && !self->shadowing &&
        !self->shadowed_by && !self->environment && !ob->shadowing)
        shadowed = add_shadow(self, ob);
    return_object(shadowed, 2);
}

void f_query_shadowing() {
    return_object(sp->u.ob->shadowing, 1);
}

void f_remove_shadow() {
    int removed = unlink_shadow(sp->u.ob) ? 1 : 0;
    pop_stack();
    push_number(removed);
}
