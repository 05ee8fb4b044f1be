// world/replace_program.cpp - waiting replace_program requests and their
// execution between backend turns.
#include "world/replace_program.h"

#include <cstring>

#include "values/program.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "world/simulate.h"
#include "values/object.h"
#include "world/shadow.h"

namespace {

struct replace_entry {
    object* ob;             // holds a reference
    program* new_prog;      // holds a reference
    int variable_offset;    // first slot of new_prog's variables in ob
    replace_entry* next;
};

replace_entry* obj_list_replace = nullptr;

// The block bytes an object's variables take (the record keeps one slot
// when there are none).
long variable_bytes(int num_vars) {
    return static_cast<long>(sizeof(svalue)) * (num_vars < 1 ? 1 : num_vars);
}

// Moves the new program's variables to the front and clears the rest.
void remap_variables(object* ob, int n, int old_total, int offset) {
    if (offset != 0)
        for (int i = 0; i < n; i++) {
            free_svalue(&ob->variables[i]);
            ob->variables[i] = ob->variables[offset + i];
            ob->variables[offset + i] = const0u;
        }
    for (int i = n; i < old_total; i++) {
        free_svalue(&ob->variables[i]);
        ob->variables[i] = const0u;
    }
}

void carry_out(replace_entry* e) {
    object* ob = e->ob;
    program* old_prog = ob->prog;
    program* new_prog = e->new_prog;
    if ((ob->flags & O_DESTRUCTED) || !old_prog)
        return;
    int n = new_prog->num_vars_total;
    int old_total = old_prog->num_vars_total;
    tot_alloc_object_size -= variable_bytes(old_total) - variable_bytes(n);
    remap_variables(ob, n, old_total, e->variable_offset);
    if (ob->replaced_program)
        free_string(ob->replaced_program);
    ob->replaced_program = ref_string(new_prog->file_name);
    reference_prog(new_prog, "replace_program");
    ob->prog = new_prog;
    free_prog(old_prog);
    if (ob->shadowing)
        unlink_shadow(ob);
}

}  // namespace

void request_replace_program(object* ob, program* prog, int variable_offset) {
    for (replace_entry* e = obj_list_replace; e; e = e->next)
        if (e->ob == ob) {
            reference_prog(prog, "replace_program request");
            free_prog(e->new_prog);
            e->new_prog = prog;
            e->variable_offset = variable_offset;
            return;
        }
    add_ref(ob, "replace_program request");   // may raise: before anything is made
    reference_prog(prog, "replace_program request");
    replace_entry* e = new replace_entry{ob, prog, variable_offset, obj_list_replace};
    obj_list_replace = e;
}

program* search_inherited(const char* name, program* prog, int* variable_offset) {
    for (unsigned i = 0; i < prog->num_inherits; i++) {
        program* p = prog->inherits[i].prog;
        if (!p)
            continue;
        if (p->file_name && std::strcmp(p->file_name, name) == 0) {
            *variable_offset = prog->inherits[i].variable_offset;
            return p;
        }
        int below = 0;
        if (program* found = search_inherited(name, p, &below)) {
            *variable_offset = prog->inherits[i].variable_offset + below;
            return found;
        }
    }
    return nullptr;
}

void replace_programs() {
    // The list is taken whole first: releasing an object may free it, and
    // nothing here runs LPC code, so no new request can arrive meanwhile.
    replace_entry* list = obj_list_replace;
    obj_list_replace = nullptr;
    while (list) {
        replace_entry* e = list;
        list = e->next;
        carry_out(e);
        free_prog(e->new_prog);
        free_object(e->ob, "replace_program request");
        delete e;
    }
}

bool replace_programs_pending() {
    return obj_list_replace != nullptr;
}

bool replace_program_pending(object* ob) {
    for (replace_entry* e = obj_list_replace; e; e = e->next)
        if (e->ob == ob)
            return true;
    return false;
}
