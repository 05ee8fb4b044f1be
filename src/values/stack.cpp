// values/stack.cpp - the value stack and the out-of-line pushes and pops.
#include "values/stack.h"

#include <cstring>

#include "values/funp.h"
#include "values/object.h"
#include "base/error.h"

// Keeps values in one fixed array that grows upwards through the shared pointer sp. Pushes check
// for room before they take a reference or write a slot; pops lower sp and free the value that was
// on top. Slots above sp are garbage. From the empty stack, 1000 values fit and a push of 1001
// raises.
static svalue value_stack[1 + EVALUATOR_STACK_SIZE + EVALUATOR_STACK_HEADROOM];
svalue* const start_of_stack = value_stack + 1;
svalue* sp = value_stack;
svalue* const end_of_stack = value_stack + 1 + EVALUATOR_STACK_SIZE;

void stack_overflow() {
    // Set first, because error does not return.
    too_deep_error = 1;
    error("stack overflow");
}

void clear_value_stack() {
    while (sp >= start_of_stack)
        pop_stack();
}

void push_undefineds(int n) {
    check_stack_room(n);
    while (n-- > 0)
        *++sp = const0u;
}

void copy_and_push_string(const char* text) {
    check_stack_room(1);
    push_malloced_string(int_string_copy(text));
}

void share_and_push_string(const char* text) {
    // Checked before the reference is taken: an overflow raised later would leave a count that
    // nobody drops.
    check_stack_room(1);
    char* s = make_shared_string(text);
    ++sp;
    sp->type = T_STRING;
    sp->subtype = STRING_SHARED;
    sp->u.string = s;
}

void push_object(object* ob) {
    check_stack_room(1);
    if (object_is_gone(ob)) {
        *++sp = const0u;
        return;
    }
    add_ref(ob, "push_object");
    ++sp;
    sp->type = T_OBJECT;
    sp->subtype = 0;
    sp->u.ob = ob;
}

void push_funp(funp* f) {
    check_stack_room(1);
    ++f->ref;
    ++sp;
    sp->type = T_FUNCTION;
    sp->subtype = 0;
    sp->u.fp = f;
}

void push_some_svalues(const svalue* src, int n) {
    check_stack_room(n);
    for (int i = 0; i < n; ++i) {
        assign_svalue_no_free(sp + 1, &src[i]);   // may raise: sp not yet raised
        ++sp;
    }
}

void transfer_push_some_svalues(const svalue* src, int n) {
    check_stack_room(n);
    // The stack now owns the references src held, so the caller must not free those values too.
    memcpy((void*)(sp + 1), src, (size_t)n * sizeof(svalue));
    sp += n;
}

void pop_n_elems(int n) {
    while (n-- > 0)
        free_svalue(sp--);
}

void remove_object_from_stack(object* ob) {
    for (svalue* v = start_of_stack; v <= sp; ++v) {
        if (v->type == T_OBJECT && v->u.ob == ob) {
            free_svalue(v);
            *v = const0;
        }
    }
}
