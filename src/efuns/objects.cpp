// efuns/objects.cpp - the efuns over objects: loading, cloning,
// finding and destructing them, their names, flags and lists; thin shells
// over world/simulate.
#include <cstring>
#include <string>
#include <vector>

#include "base/limits.h"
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
#include "efuns/object_results.h"

void f__new() {
    int n = st_num_arg;
    svalue* name = sp - n + 1;
    // The n - 1 values above the name are the arguments for the new object. clone_object() has to
    // consume them, because return_object() then pops just one value, the name.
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
    // A hidden object that the visibility test rejects is reported as 0, just like one that was
    // not found.
    if (ob && !object_visible(ob))
        ob = nullptr;
    return_object(ob, 2);
}

void f_set_hide() {
    int flag = sp->u.number;
    pop_stack();
    // The object is kept in a local because valid_hide() may run LPC code in the master. That code
    // may destruct the object, so gone() is tested after the call and not before it.
    object* ob = current_object;
    if (!valid_hide(ob) || gone(ob))
        return;
    // The counters move only when the flag really changes, so hiding an object twice counts it
    // once. num_hidden_users follows num_hidden for interactive objects.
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
    // The light reported is that of the outermost environment, not of the object itself. It
    // overwrites the argument in its stack slot, so nothing is popped or pushed.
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
        // This is tested for each object, since an earlier callback may have destructed the
        // caller.
        if (gone(f->caller))
            error("Object destructed during efun callback.\n");
        r = apply(f->fun->u.string, f->caller, 1, ORIGIN_EFUN);
    }
    // A null result rejects the object, and so does the number 0; any other value, even an empty
    // string or array, accepts it.
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}

// Accepts the base name itself or the base name followed by '#' and at least one digit, up to the
// end. With base "obj/orc", the names "obj/orc" and "obj/orc#12" match, while "obj/orcish",
// "obj/orc#" and "obj/orc#1a" do not.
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

void f__this_object() {
    if (gone(current_object))
        push_number(0);
    else
        push_object(current_object);
}

void f_file_name() {
    // The new string is built before the pop, as the pop drops the argument's reference to the
    // object whose name is read. push_malloced_string() then takes the string over.
    char* name = add_slash(sp->u.ob->name);
    pop_stack();
    push_malloced_string(name);
}
