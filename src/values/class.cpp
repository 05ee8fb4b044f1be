// values/class.cpp - instances of LPC classes.
#include "values/class.h"

#include <cstdlib>

#include "values/program.h"   // class_def
#include "base/xalloc.h"
#include "values/stack.h"

class_value* allocate_empty_class_by_size(int n) {
    // At least one slot is allocated even when n is 0, while size still records 0.
    size_t room = (size_t)(n > 0 ? n : 1);
    class_value* c = (class_value*)xalloc(sizeof(class_value) + room * sizeof(svalue));
    c->ref = 1;
    c->size = (uint16_t)n;
    c->pad = 0;
    return c;
}

class_value* allocate_class_by_size(int n) {
    class_value* c = allocate_empty_class_by_size(n);
    for (int i = n - 1; i >= 0; --i)
        c->item[i] = const0;
    return c;
}

class_value* allocate_class(const class_def* cd, int from_stack) {
    int n = cd->size;
    if (!from_stack)
        return allocate_class_by_size(n);
    class_value* c = allocate_empty_class_by_size(n);
    // sp points at the top value, so once it is lowered by n the first member lies at sp[1]: with
    // n = 2, sp[1] and sp[2] become members 0 and 1. Nothing is freed here, since c now owns those
    // references.
    sp -= n;
    for (int i = 0; i < n; ++i)
        c->item[i] = sp[i + 1];   // moved: the stack's references pass over
    return c;
}

void dealloc_class(class_value* c) {
    for (int i = c->size - 1; i >= 0; --i)
        free_svalue(&c->item[i]);
    free(c);
}

void free_class(class_value* c) {
    if (--c->ref == 0)
        dealloc_class(c);
}
