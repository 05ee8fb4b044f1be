// efuns/save.cpp - the efuns of saved objects and value texts:
// save_object, restore_object, save_variable, restore_variable.
#include "values/object.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/interpret.h"
#include "world/save_object.h"

void f_save_object() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    int save_zeros = n > 1 && args[1].type == T_NUMBER ? args[1].u.number : 0;
    // The file work does not count against the evaluation budget.
    int64_t budget = get_eval();
    int r = save_object(current_object, args[0].u.string, save_zeros);
    set_eval(budget);
    pop_n_elems(n);
    push_number(r);
}

void f_restore_object() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    int keep = n > 1 && args[1].type == T_NUMBER ? args[1].u.number : 0;
    int64_t budget = get_eval();
    int r = restore_object(current_object, args[0].u.string, keep);
    set_eval(budget);
    pop_n_elems(n);
    push_number(r);
}

void f_save_variable() {
    char* s = save_variable(sp);
    pop_stack();
    push_malloced_string(s);
}

void f_restore_variable() {
    // A private copy: the reader changes the text in place.
    char* copy = int_string_copy_n(sp->u.string, svalue_strlen(sp));
    free_string_svalue(sp);
    sp->type = T_STRING;
    sp->subtype = STRING_MALLOC;
    sp->u.string = copy;   // the stack owns the copy while it is read
    push_number(0);        // and the value being built
    restore_variable(sp, copy);
    free_string_svalue(sp - 1);
    sp[-1] = *sp;
    sp--;
}
