// efuns/objects.cpp - the efuns over objects, environments and
// messages: thin shells over world/simulate.
#include <cstring>
#include <string>
#include <vector>

#include "base/limits.h"
#include "world/reclaim.h"
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "values/object.h"
#include "world/otable.h"
#include "world/simulate.h"

static inline bool gone(const object* ob) { return !ob || (ob->flags & O_DESTRUCTED); }

// Replaces the n arguments by the object (or 0).
static void return_object(object* ob, int n) {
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

static void return_array(array* a, int n) {
    pop_n_elems(n);
    push_refed_array(a);
}

static void set_object_item(svalue* slot, object* ob) {
    slot->type = T_OBJECT;
    slot->subtype = 0;
    slot->u.ob = ob;
    add_ref(ob, "efun array");
}

void f__new() {
    int n = st_num_arg;
    svalue* name = sp - n + 1;
    object* ob = clone_object(name->u.string, n - 1);
    return_object(ob, 1);
}

void f_destruct() {
    object* ob = sp->u.ob;
    destruct_object(ob);
    pop_stack();
}

void f_find_object() {
    const char* name = sp[-1].u.string;
    object* ob = sp->u.number ? find_object(name) : find_object2(name);
    if (ob && !object_visible(ob))
        ob = nullptr;
    return_object(ob, 2);
}

void f_environment() {
    object* ob = st_num_arg ? sp->u.ob : current_object;
    object* env = gone(ob) ? nullptr : ob->environment;
    return_object(env, st_num_arg);
}

// The visibility test may run LPC code (the master's valid_hide): the
// objects are gathered first, in a vector that an error releases.
static array* object_array(const std::vector<object*>& list) {
    array* a = allocate_empty_array(static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); i++)
        set_object_item(&a->item[i], list[i]);
    return a;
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

void f_tell_object() {
    object* ob = sp[-1].u.ob;
    const char* text = sp->u.string;
    check_legal_string(text);
    tell_object(ob, text, static_cast<int>(std::strlen(text)));
    pop_2_elems();
}

// The exclusion argument as an array (new reference), or null.
static array* exclusion_list(svalue* v) {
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

void f_say() {
    int n = st_num_arg;
    array* avoid = n > 1 ? exclusion_list(sp) : nullptr;
    say(sp - n + 1, avoid);
    if (avoid)
        free_array(avoid);
    pop_n_elems(n);
}

void f_tell_room() {
    int n = st_num_arg;
    svalue* room_arg = sp - n + 1;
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

void f_set_hide() {
    int flag = sp->u.number;
    pop_stack();
    object* ob = current_object;
    if (!valid_hide(ob) || gone(ob))
        return;
    bool hidden = (ob->flags & O_HIDDEN) != 0;
    if (flag && !hidden) {
        ob->flags |= O_HIDDEN;
        num_hidden++;
        if (ob->interactive)
            num_hidden_users++;
    } else if (!flag && hidden) {
        ob->flags &= static_cast<uint16_t>(~O_HIDDEN);
        num_hidden--;
        if (ob->interactive)
            num_hidden_users--;
    }
}

void f_set_light() {
    add_light(current_object, sp->u.number);
    object* o = current_object;
    while (o->environment)
        o = o->environment;
    sp->u.number = o->total_light;
}

void f_master() {
    if (gone(master_ob))
        push_number(0);
    else
        push_object(master_ob);
}

namespace {
struct objects_filter {
    svalue* fun;   // a function pointer or a function name in the caller
    object* caller;
};

bool call_filter(object* ob, void* data) {
    objects_filter* f = static_cast<objects_filter*>(data);
    push_object(ob);
    svalue* r;
    if (f->fun->type == T_FUNCTION) {
        r = call_function_pointer(f->fun->u.fp, 1);
    } else {
        if (gone(f->caller))
            error("Object destructed during efun callback.\n");
        r = apply(f->fun->u.string, f->caller, 1, ORIGIN_EFUN);
    }
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}

bool is_child(object* ob, void* data) {
    const char* base = static_cast<const char*>(data);
    size_t n = std::strlen(base);
    if (std::strncmp(ob->name, base, n) != 0)
        return false;
    if (ob->name[n] == '\0')
        return true;
    if (ob->name[n] != '#')
        return false;
    const char* p = ob->name + n + 1;
    if (!*p)
        return false;
    for (; *p; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}
}  // namespace

void f_objects() {
    array* a;
    if (st_num_arg) {
        objects_filter f{sp, current_object};
        a = get_objects(call_filter, &f);
    } else {
        a = get_objects(nullptr, nullptr);
    }
    return_array(a, st_num_arg);
}

void f_children() {
    char name[LOOKUP_NAME_SIZE];
    if (!strip_name(sp->u.string, name, sizeof name))
        error("Illegal path name '/%.200s'.\n", sp->u.string);
    array* a = get_objects(is_child, name);
    return_array(a, 1);
}

void f_reload_object() {
    if (!gone(sp->u.ob))
        reload_object(sp->u.ob);
    pop_stack();
}

void f_clonep() {
    int yes = sp->type == T_OBJECT && !gone(sp->u.ob) && (sp->u.ob->flags & O_CLONE);
    pop_stack();
    push_number(yes ? 1 : 0);
}

void f_virtualp() {
    int yes = (sp->u.ob->flags & O_VIRTUAL) ? 1 : 0;
    pop_stack();
    push_number(yes);
}

void f_reclaim_objects() {
    push_number(reclaim_objects());
}
