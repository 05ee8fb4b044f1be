// efuns/inherit_lists.cpp - the names of the programs an object inherits:
// shallow_inherit_list (alias inherit_list) and deep_inherit_list.
#include <vector>

#include "values/object.h"
#include "values/program.h"
#include "values/stack.h"
#include "vm/efun_table.h"

// Programs listed by deep_inherit_list at most: the object's own and 255
// inherited ones.
constexpr size_t DEEP_INHERIT_LIMIT = 256;

// An array of "/" + file name of each program, in order.
static array* program_names(const std::vector<program*>& progs, size_t from) {
    array* a = allocate_empty_array((int)(progs.size() - from));
    for (size_t i = from; i < progs.size(); ++i)
        a->item[i - from] = {T_STRING, STRING_MALLOC, {.string = add_slash(progs[i]->file_name)}};
    return a;
}

// The programs the object's program inherits directly, in declaration
// order.
void f_shallow_inherit_list() {
    object* ob = sp->u.ob;
    std::vector<program*> progs;
    if (!(ob->flags & O_DESTRUCTED) && ob->prog)
        for (int i = 0; i < ob->prog->num_inherits; ++i)
            progs.push_back(ob->prog->inherits[i].prog);
    array* a = program_names(progs, 0);
    pop_stack();
    push_refed_array(a);
}

// Breadth first: the direct inherits, then those of each listed program in
// turn.  A program met on several paths is listed each time.
void f_deep_inherit_list() {
    object* ob = sp->u.ob;
    std::vector<program*> progs;
    if (!(ob->flags & O_DESTRUCTED) && ob->prog) {
        progs.push_back(ob->prog);
        for (size_t k = 0; k < progs.size() && progs.size() < DEEP_INHERIT_LIMIT; ++k) {
            const program* p = progs[k];
            for (int i = 0; i < p->num_inherits && progs.size() < DEEP_INHERIT_LIMIT; ++i)
                progs.push_back(p->inherits[i].prog);
        }
    }
    array* a = progs.empty() ? allocate_empty_array(0) : program_names(progs, 1);
    pop_stack();
    push_refed_array(a);
}
