// efuns/replace_program.cpp - the efuns that ask for an object's program
// to be exchanged for an inherited one and report the last exchange.
#include <string>

#include "values/program.h"
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/replace_program.h"

// The program searched is the current object's own: the request may come
// from code of an inherited program (a room base calling it from its
// create), and the variable slots moved are the object's.
void f_replace_program() {
    object* ob = current_object;
    if (object_is_gone(ob))
        error("replace_program called with no current object\n");
    if (ob == simul_efun_ob)
        error("replace_program on simul_efun object\n");
    program* prog = ob->prog;
    if (!prog || prog->funp_ref_count)
        error("cannot replace a program with function references.\n");
    std::string name = sp->u.string;
    if (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    if (name.size() < 2 || name.compare(name.size() - 2, 2, ".c") != 0)
        name += ".c";
    int offset = 0;
    program* target = search_inherited(name.c_str(), prog, &offset);
    if (!target)
        error("program to replace the current with has to be inherited\n");
    request_replace_program(ob, target, offset);
    pop_stack();
}

void f_query_replaced_program() {
    object* ob = st_num_arg ? sp->u.ob : current_object;
    char* text = !object_is_gone(ob) && ob->replaced_program ? add_slash(ob->replaced_program) : nullptr;
    pop_n_elems(st_num_arg);
    if (text)
        push_malloced_string(text);
    else
        push_number(0);
}
