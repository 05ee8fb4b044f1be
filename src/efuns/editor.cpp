// efuns/editor.cpp - ed() and in_edit(): the line editor from LPC.
#include <string>

#include "editor/ed.h"
#include "values/stack.h"
#include "vm/interpret.h"
#include "values/object.h"

// ed(), ed(file), ed(file, exit_fn), ed(file, exit_fn, restricted),
// ed(file, write_fn, exit_fn) and ed(file, write_fn, exit_fn, restricted).
void f_ed() {
    // With no arguments, arg points one past the top of the stack; it is not read then, because
    // each use below first tests n.
    int n = st_num_arg;
    svalue* arg = sp - n + 1;
    std::string file, write_fn, exit_fn;
    bool has_file = n >= 1 && arg[0].type == T_STRING;
    if (has_file)
        file = arg[0].u.string;
    int restricted = 0;
    // Three arguments fit two forms, and the type of the third decides: a number makes it ed(file,
    // exit_fn, restricted), otherwise the second argument is the write function.
    if (n == 2) {
        exit_fn = arg[1].u.string;
    } else if (n == 3 && arg[2].type == T_NUMBER) {
        exit_fn = arg[1].u.string;
        restricted = arg[2].u.number;
    } else if (n >= 3) {
        write_fn = arg[1].u.string;
        if (arg[2].type == T_STRING)
            exit_fn = arg[2].u.string;
        if (n == 4)
            restricted = arg[3].u.number;
    }
    // The three names are already copied into std::strings, so ed_start does not depend on
    // argument strings that have left the stack.
    pop_n_elems(n);
    ed_start(has_file ? file.c_str() : nullptr, write_fn.empty() ? nullptr : write_fn.c_str(),
             exit_fn.empty() ? nullptr : exit_fn.c_str(), restricted, current_object);
}

void f_in_edit() {
    object* ob = sp->u.ob;
    const char* name = ob && !(ob->flags & O_DESTRUCTED) ? ed_file_of(ob) : nullptr;
    // Copied before pop_stack, since the text belongs to the editor or object; afterwards name is
    // only tested for null, to choose between the string and 0.
    std::string slashed = name ? std::string("/") + name : std::string();
    pop_stack();
    if (name)
        copy_and_push_string(slashed.c_str());
    else
        push_number(0);
}
