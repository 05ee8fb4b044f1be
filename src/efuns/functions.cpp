// efuns/functions.cpp - the efuns that call functions and raise values:
// call_other, evaluate, bind, throw.
#include <cstring>

#include "values/array.h"
#include "values/funp.h"
#include "values/object.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/simulate.h"

// An object named by a target argument: found or loaded, and visible.
static object* target_by_name(const char* name) {
    object* ob = find_object(name);
    if (!ob || !object_visible(ob))
        error("call_other() couldn't find object\n");
    return ob;
}

// call_other(target, function, args ...): target, function and arguments
// are the st_num_arg values on the stack; the result replaces them.  May
// run LPC code.  (The table's routine is f__call_other.)
static void f_call_other();
void f__call_other() { f_call_other(); }

static void f_call_other() {
    int num_arg = st_num_arg;
    svalue* args = sp - num_arg + 1;
    if (current_object->flags & O_DESTRUCTED) {
        pop_n_elems(num_arg);
        push_undefined();
        return;
    }
    const char* funcname;
    if (args[1].type == T_ARRAY) {
        array* v = args[1].u.arr;
        if (v->size == 0 || v->item[0].type != T_STRING)
            error("call_other: 1st elem of array for arg 2 must be a string\n");
        check_for_destr(v);
        int extra = v->size - 1;
        if (extra > 0) {
            // The elements after the name go in front of the explicit
            // arguments; test room first like every other push.
            check_stack_room(extra);
            svalue* first = args + 2;
            std::memmove(first + extra, first, sizeof(svalue) * static_cast<size_t>(num_arg - 2));
            for (int i = 0; i < extra; i++)
                first[i] = const0;
            sp += extra;
            num_arg += extra;
            for (int i = 0; i < extra; i++)
                assign_svalue_no_free(&first[i], &v->item[i + 1]);
        }
        funcname = v->item[0].u.string;
    } else if (args[1].type == T_STRING) {
        funcname = args[1].u.string;
    } else {
        bad_argument(&args[1], T_STRING | T_ARRAY, 2, EFUN__call_other);
    }

    object* ob;
    switch (args[0].type) {
    case T_OBJECT:
        ob = args[0].u.ob;
        break;
    case T_STRING:
        ob = target_by_name(args[0].u.string);
        break;
    case T_ARRAY: {
        array* res = call_all_other(args[0].u.arr, funcname, num_arg - 2);
        pop_2_elems();
        push_refed_array(res);
        return;
    }
    default:
        bad_argument(&args[0], T_OBJECT | T_STRING | T_ARRAY, 1, EFUN__call_other);
    }

    call_origin = ORIGIN_CALL_OTHER;
    if (apply_low(funcname, ob, num_arg - 2)) {
        svalue result = *sp--;
        pop_2_elems();
        *++sp = result;
    } else {
        pop_2_elems();
        push_undefined();
    }
}

// The efun throw(value): the value becomes what the innermost catch
// returns.
void f_throw() {
    free_svalue(&catch_value);
    catch_value = *sp--;
    throw_error();
}

void f__evaluate() {
    int n = st_num_arg;
    svalue* f = sp - n + 1;
    if (f->type != T_FUNCTION) {   // a plain value evaluates to itself
        pop_n_elems(n - 1);
        return;
    }
    if (current_object && (current_object->flags & O_DESTRUCTED)) {
        pop_n_elems(n);
        push_undefined();
        return;
    }
    svalue* r = call_function_pointer(f->u.fp, n - 1);
    // Only the pointer is left; the result takes its place.
    free_svalue(sp);
    *sp = *r;
    *r = const0;
}

void f_bind() {
    funp* f = sp[-1].u.fp;
    funp* bound = bind_funp(f, sp->u.ob);
    pop_stack();
    sp->u.fp = bound;   // the stack's reference to f was handed to bind_funp
}
