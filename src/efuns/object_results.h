// efuns/object_results.h - small helpers the efun families share for
// object arguments and object or array results.
#pragma once

#include <vector>

#include "values/array.h"
#include "values/object.h"
#include "values/stack.h"

// True for a missing or destructed object.
inline bool gone(const object* ob) { return !ob || (ob->flags & O_DESTRUCTED); }

// Replaces the n arguments by the object (or 0).
inline void return_object(object* ob, int n) {
    if (gone(ob)) {
        pop_n_elems(n);
        push_number(0);
        return;
    }
    add_ref(ob, "efun result");   // hold it while the arguments go
    pop_n_elems(n);
    push_object(ob);
    free_object(ob, "efun result");
}

inline void return_array(array* a, int n) {
    pop_n_elems(n);
    push_refed_array(a);
}

inline void set_object_item(svalue* slot, object* ob) {
    slot->type = T_OBJECT;
    slot->subtype = 0;
    slot->u.ob = ob;
    add_ref(ob, "efun array");
}

// The visibility test may run LPC code (the master's valid_hide): the
// objects are gathered first, in a vector that an error releases.
inline array* object_array(const std::vector<object*>& list) {
    array* a = allocate_empty_array(static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); i++)
        set_object_item(&a->item[i], list[i]);
    return a;
}
