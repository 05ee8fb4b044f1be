// efuns/call_stack.cpp - the efuns over the running evaluation: the frames
// of the control stack, the chain of previous objects, the origin of the
// call, the evaluation budget and errors raised by LPC code.
#include "values/program.h"
#include "base/limits.h"
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "values/object.h"

// The frames in use, the top one last.
static inline int frames_in_use() { return static_cast<int>(csp - control_stack_empty); }

// The origin bit that names an origin word: its highest set bit.
static int highest_origin_bit(int origin) {
    int bit = 0;
    for (int b = 1; b && b <= origin; b <<= 1)
        if (origin & b)
            bit = b;
    return bit;
}

static void set_string_item(svalue* slot, char* malloced) {
    slot->type = T_STRING;
    slot->subtype = STRING_MALLOC;
    slot->u.string = malloced;
}

static void set_constant_item(svalue* slot, const char* text) {
    slot->type = T_STRING;
    slot->subtype = STRING_CONSTANT;
    slot->u.string = const_cast<char*>(text);
}

// An object element; a missing or destructed object is the undefined zero.
static void set_object_item(svalue* slot, object* ob) {
    if (object_is_gone(ob)) {
        *slot = const0u;
        return;
    }
    add_ref(ob, "call_stack");
    slot->type = T_OBJECT;
    slot->subtype = 0;
    slot->u.ob = ob;
}

// "/" and the program's name; the program of a function-pointer call has
// no name and reads "<function>".
static char* program_text(const program* prog) {
    return add_slash(prog && prog->file_name ? prog->file_name : "<function>");
}

// The name of the function a frame runs, given the program running it.
static void set_function_item(svalue* slot, const control_frame* f, const program* prog) {
    switch (f->kind & FRAME_MASK) {
    case FRAME_CATCH:
        set_constant_item(slot, "CATCH");
        return;
    case FRAME_FUNP:
    case FRAME_FAKE:
        set_constant_item(slot, "<function>");
        return;
    default:
        break;
    }
    if (!prog || !prog->functions || f->u.index >= prog->num_own_functions) {
        set_constant_item(slot, "<function>");
        return;
    }
    slot->type = T_STRING;
    slot->subtype = STRING_SHARED;
    slot->u.string = ref_string(prog->functions[f->u.index].name);
}

void f_call_stack() {
    int mode = sp->u.number;
    if (mode < 0 || mode > 3)
        error("First argument of call_stack() must be 0, 1, 2, or 3.\n");
    int n = frames_in_use();
    array* a = allocate_array(n);
    push_refed_array(a);   // freed by the unwind should an element fail
    for (int i = 0; i < n; i++) {
        // entry 0 is the running function; entry i takes what the i-th
        // frame from the top saved of its caller
        const control_frame* f = csp - (i - 1);
        svalue* slot = &a->item[i];
        switch (mode) {
        case 0:
            set_string_item(slot, program_text(i == 0 ? current_prog : f->saved_prog));
            break;
        case 1:
            set_object_item(slot, i == 0 ? current_object : f->saved_object);
            break;
        case 2: {
            const control_frame* g = csp - i;
            set_function_item(slot, g, i == 0 ? current_prog : g[1].saved_prog);
            break;
        }
        default:
            set_constant_item(slot,
                              origin_name(highest_origin_bit(i == 0 ? caller_type : f->saved_caller_type)));
            break;
        }
    }
    sp--;   // the array's reference moves to the argument's slot
    sp->type = T_ARRAY;   // the argument was a number: nothing to free
    sp->subtype = 0;
    sp->u.arr = a;
}

// previous_object(n) for n from 1: the saved previous object of the n-th
// frame that switched objects, counted from the top.
static object* nth_previous(int n) {
    for (control_frame* f = csp; f > control_stack_empty; f--)
        if ((f->kind & FRAME_OBJECT_CHANGE) && --n == 0)
            return f->saved_previous;
    return nullptr;
}

static array* all_previous() {
    int count = previous_ob ? 1 : 0;
    for (control_frame* f = csp; f > control_stack_empty; f--)
        if ((f->kind & FRAME_OBJECT_CHANGE) && f->saved_previous)
            count++;
    array* a = allocate_array(count);
    int i = 0;
    if (previous_ob)
        set_object_item(&a->item[i++], previous_ob);
    for (control_frame* f = csp; f > control_stack_empty; f--)
        if ((f->kind & FRAME_OBJECT_CHANGE) && f->saved_previous)
            set_object_item(&a->item[i++], f->saved_previous);
    return a;
}

void f_previous_object() {
    int n = sp->u.number;
    if (n == -1) {
        array* a = all_previous();
        sp->type = T_ARRAY;
        sp->subtype = 0;
        sp->u.arr = a;
        return;
    }
    if (n < -1)
        error("Illegal negative argument to previous_object()\n");
    object* ob = nullptr;
    if (n == 0)
        ob = previous_ob;
    else if (n < CONTROL_STACK_SIZE)
        ob = nth_previous(n);
    sp--;
    if (object_is_gone(ob))
        push_number(0);
    else
        push_object(ob);
}

void f_origin() {
    push_constant_string(origin_name(highest_origin_bit(caller_type)));
}

// 0 re-arms the budget, 1 reads the limit, -1 the budget left; any other
// number becomes the limit.  A limit below 1 would make every later
// evaluation fail at its first instruction, the master's included, so it
// is refused.
void f_set_eval_limit() {
    int n = sp->u.number;
    int64_t result;
    switch (n) {
    case 0:
        set_eval(max_cost);
        result = max_cost;
        break;
    case 1:
        result = max_cost;
        break;
    case -1:
        result = get_eval();
        break;
    default:
        if (n < 1)
            bad_arg(1, EFUN_set_eval_limit);
        max_cost = n;
        result = n;
        break;
    }
    if (result > INT32_MAX)
        result = INT32_MAX;
    if (result < INT32_MIN)
        result = INT32_MIN;
    sp->u.number = static_cast<int32_t>(result);
}

// Raises the text as an error, as thrown by the driver.
void f_error() {
    error("%s", sp->u.string);
}
