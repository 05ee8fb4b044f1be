// efuns/object_queries.cpp - events sent to groups of objects, the list of
// unreferenced clones, the wizard flag and small queries about objects and
// files.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "values/object.h"
#include "world/simulate.h"

// ---------------------------------------------------------------------------
// event

// Calls the event function in ob with the current object and copies of
// the n extra arguments.  A missing function is no error.
static void send_event(object* ob, const char* fname, const svalue* args, int n) {
    if (object_is_gone(ob))
        return;
    push_object(current_object);
    push_some_svalues(args, n);
    apply(fname, ob, n + 1, ORIGIN_EFUN);
}

// Calls into an array of objects.  The array is held by the argument;
// LPC code may change its elements meanwhile, so each is read when its
// turn comes.
static void event_to_array(array* a, const char* fname, const svalue* args, int n) {
    for (int i = 0; i < a->size; i++)
        if (a->item[i].type == T_OBJECT)
            send_event(a->item[i].u.ob, fname, args, n);
}

// Calls the object, then its inventory (without the current object) in
// the reverse of inventory order.  The inventory is held in an array on
// the stack while the calls run; an object destructed or moved out
// meanwhile is skipped.
static void event_to_object(object* target, const char* fname, const svalue* args, int n) {
    send_event(target, fname, args, n);
    if (object_is_gone(target))
        return;
    int count = 0;
    for (object* o = target->inventory_head; o; o = o->next_sibling)
        if (o != current_object && !(o->flags & O_DESTRUCTED))
            count++;
    array* held = allocate_array(count);
    push_refed_array(held);
    int k = 0;
    for (object* o = target->inventory_head; o && k < count; o = o->next_sibling)
        if (o != current_object && !(o->flags & O_DESTRUCTED)) {
            add_ref(o, "event");
            held->item[k].type = T_OBJECT;
            held->item[k].subtype = 0;
            held->item[k].u.ob = o;
            k++;
        }
    for (int i = k - 1; i >= 0; i--) {
        if (held->item[i].type != T_OBJECT)
            continue;
        object* o = held->item[i].u.ob;
        if (!(o->flags & O_DESTRUCTED) && o->environment == target && !(target->flags & O_DESTRUCTED))
            send_event(o, fname, args, n);
    }
    pop_stack();
}

void f_event() {
    int n = st_num_arg;
    svalue* target = sp - n + 1;
    std::string fname = std::string("event_") + target[1].u.string;
    const svalue* args = target + 2;
    int extra = n - 2;
    if (target->type == T_ARRAY)
        event_to_array(target->u.arr, fname.c_str(), args, extra);
    else if (target->type == T_OBJECT)
        event_to_object(target->u.ob, fname.c_str(), args, extra);
    pop_n_elems(n);
}

// ---------------------------------------------------------------------------
// get_garbage

static bool is_garbage(object* ob, void*) {
    return (ob->flags & O_CLONE) && ob->ref == 1 && !ob->environment && !ob->shadowing;
}

void f_get_garbage() {
    push_refed_array(get_objects(is_garbage, nullptr));
}

// ---------------------------------------------------------------------------
// The wizard flag and small queries

void f_wizardp() {
    int yes = (sp->u.ob->flags & O_IS_WIZARD) ? 1 : 0;
    pop_stack();
    push_number(yes);
}

void f_enable_wizard() {
    if (!object_is_gone(current_object) && current_object->interactive)
        current_object->flags |= O_IS_WIZARD;
}

void f_disable_wizard() {
    if (!object_is_gone(current_object) && current_object->interactive)
        current_object->flags &= static_cast<uint16_t>(~O_IS_WIZARD);
}

// Connections are never compressed in this driver.
void f_compressedp() {
    pop_stack();
    push_number(0);
}

// The number of lines of a file: -1 when the path is refused, missing or
// unreadable, -2 for a directory.
static int count_lines(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode))
        return -2;
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -1;
    char block[2048];
    int lines = 0;
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        for (size_t i = 0; i < got; i++)
            if (block[i] == '\n')
                lines++;
    std::fclose(f);
    return lines;
}

void f_file_length() {
    const char* checked = check_valid_path(sp->u.string, current_object, "file_size", 0);
    int n = checked ? count_lines(std::string(checked).c_str()) : -1;
    pop_stack();
    push_number(n);
}
