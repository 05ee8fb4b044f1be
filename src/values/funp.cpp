// values/funp.cpp - releasing function-pointer records.
#include "values/funp.h"

#include <cstdlib>

#include "values/array.h"
#include "values/object.h"
#include "values/program.h"
#include "base/assert.h"

program* funp_program(const funp* f) {
    if (f->kind == FP_LOCAL)
        return f->f.local.prog;
    // Masked because a functional may also carry FP_NOT_BINDABLE: 0x45 & 0x0f gives 5.
    if ((f->kind & FP_MASK) == FP_FUNCTIONAL)
        return f->f.functional.prog;
    return nullptr;
}

void dealloc_funp(funp* f) {
    // Whatever the releases below need is read out first, because the record is gone after
    // free(f).
    program* prog = funp_program(f);
    object* owner = f->owner;
    array* args = f->args;
    free(f);
    if (args)
        free_array(args);
    // The program goes only when both counts are zero, so one still held through ref_count
    // outlives its last function pointer.
    if (prog && --prog->funp_ref_count == 0 && prog->ref_count == 0)
        deallocate_program(prog);
    if (owner)
        free_object(owner, "free_funp");
}

void free_funp(funp* f) {
    LPC_ASSERT(f->ref > 0);
    if (f->ref > 1) {
        f->ref--;
        return;
    }
    dealloc_funp(f);
}
