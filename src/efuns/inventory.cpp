// efuns/inventory.cpp - the efuns of environments and inventories:
// environment, all_inventory, deep_inventory, first_inventory,
// next_inventory, move_object, present.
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

void f_environment() {
    object* ob = st_num_arg ? sp->u.ob : current_object;
    object* env = gone(ob) ? nullptr : ob->environment;
    return_object(env, st_num_arg);
}

void f_all_inventory() {
    std::vector<object*> list;
    for (object* o = sp->u.ob->inventory_head; o; o = o->next_sibling)
        if (object_visible(o))
            list.push_back(o);
    return_array(object_array(list), 1);
}

// ob's inventory depth first, each object followed by what is inside it;
// a hidden object the caller may not see is left out with everything
// inside it.  The master is asked about hidden objects once, before the
// walk, so no LPC code runs while the tree is walked.  The walk follows the
// environment links back up instead of recursing, so any depth of nesting
// is safe; it stops when the list is as long as an array can be.
static void collect_deep(object* ob, std::vector<object*>* list) {
    bool see_hidden = num_hidden > 0 &&
                      ((current_object && (current_object->flags & O_HIDDEN)) || valid_hide(current_object));
    size_t cap = static_cast<size_t>(max_array_size);
    object* o = ob->inventory_head;
    while (o && list->size() < cap) {
        if (see_hidden || !(o->flags & O_HIDDEN)) {
            list->push_back(o);
            if (o->inventory_head) {
                o = o->inventory_head;
                continue;
            }
        }
        while (o != ob && !o->next_sibling)
            o = o->environment;
        if (o == ob)
            break;
        o = o->next_sibling;
    }
}

void f_deep_inventory() {
    std::vector<object*> list;
    collect_deep(sp->u.ob, &list);
    return_array(object_array(list), 1);
}

void f_first_inventory() {
    object* ob = sp->type == T_STRING ? find_object(sp->u.string) : sp->u.ob;
    object* first = nullptr;
    if (!gone(ob))
        for (object* o = ob->inventory_head; o; o = o->next_sibling)
            if (object_visible(o)) {
                first = o;
                break;
            }
    return_object(first, 1);
}

void f_next_inventory() {
    object* ob = sp->u.ob;
    object* next = nullptr;
    for (object* o = ob->next_sibling; o; o = o->next_sibling)
        if (object_visible(o)) {
            next = o;
            break;
        }
    return_object(next, 1);
}

void f_move_object() {
    object* dest = sp->type == T_STRING ? find_object(sp->u.string) : sp->u.ob;
    if (gone(dest))
        error("Bad argument 1 to move_object()\n");
    if (!gone(current_object))
        move_object(current_object, dest);
    pop_stack();
}

void f_present() {
    int n = st_num_arg;
    svalue* what = sp - n + 1;
    object* where = n > 1 ? sp->u.ob : nullptr;
    if (n > 1 && gone(where)) {
        pop_n_elems(n);
        push_number(0);
        return;
    }
    object* ob = object_present(what, where);
    if (ob && !object_visible(ob))
        ob = nullptr;
    return_object(ob, n);
}
