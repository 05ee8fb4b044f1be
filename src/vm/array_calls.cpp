// vm/array_calls.cpp - making arrays whose elements come from LPC calls.
#include "vm/array_calls.h"

#include "values/array.h"
#include "values/stack.h"
#include "vm/function.h"

array* allocate_array2(int n, svalue* v) {
    if (v->type != T_FUNCTION) {
        array* a = allocate_empty_array(n);
        for (int i = n - 1; i >= 0; --i)
            assign_svalue_no_free(&a->item[i], v);
        return a;
    }
    array* a = allocate_array(n);
    // The array sits on the stack while LPC code runs, so an error frees it.
    push_refed_array(a);
    funp* fp = v->u.fp;
    for (int i = 0; i < n; ++i) {
        push_number(i);
        svalue* r = call_function_pointer(fp, 1);
        free_svalue(&a->item[i]);
        a->item[i] = *r;   // moved: the result slot gives up its reference
        *r = const0;
    }
    --sp;   // the stack's reference passes back to the caller
    return a;
}
