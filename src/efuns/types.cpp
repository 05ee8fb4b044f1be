// efuns/types.cpp - the efuns that test a value's type or convert it:
// to_int, to_float, typeof and the tests intp ... undefinedp.
//
// Each takes one argument on top of the stack and replaces it with the
// result.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "values/object.h"
#include "values/stack.h"
#include "vm/efun_table.h"
#include "vm/function.h"
#include "vm/interpret.h"

namespace {

// Replaces the argument by the number n.
void answer(int32_t n) {
    pop_stack();
    push_number(n);
}

}  // namespace

// A string is read as a base-10 integer (white space, sign, digits; the
// rest ignored) and saturates at the 32-bit limits.  A non-empty string
// without any digit to read gives the undefined zero.
void f__to_int() {
    switch (sp->type) {
    case T_STRING: {
        const char* s = sp->u.string;
        if (!*s) {
            answer(0);
            return;
        }
        char* end;
        errno = 0;
        long v = std::strtol(s, &end, 10);
        if (end == s) {
            pop_stack();
            push_undefined();
            return;
        }
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        answer((int32_t)v);
        return;
    }
    case T_REAL:
        sp->u.number = real_to_int(sp->u.real);
        sp->type = T_NUMBER;
        sp->subtype = 0;
        return;
    case T_BUFFER: {
        const buffer* b = sp->u.buf;
        int32_t v = 0;
        if (b->size >= 4)
            v = (int32_t)((uint32_t)b->item[0] << 24 | (uint32_t)b->item[1] << 16 | (uint32_t)b->item[2] << 8 |
                          (uint32_t)b->item[3]);
        answer(v);
        return;
    }
    default:   // a number stays as it is
        return;
    }
}

void f__to_float() {
    switch (sp->type) {
    case T_NUMBER:
        push_real((float)sp->u.number);
        sp[-1] = sp[0];
        sp--;
        return;
    case T_STRING: {
        double d = 0.0;
        if (std::sscanf(sp->u.string, "%lf", &d) != 1) d = 0.0;
        pop_stack();
        push_real((float)d);
        return;
    }
    default:   // a float stays as it is
        return;
    }
}

void f_typeof() {
    int type = sp->type;
    pop_stack();
    share_and_push_string(type_name(type));
}

void f_intp() { answer(sp->type == T_NUMBER); }

void f_undefinedp() { answer(sp->type == T_NUMBER && sp->subtype == T_UNDEFINED && sp->u.number == 0); }

void f_floatp() { answer(sp->type == T_REAL); }

void f_stringp() { answer(sp->type == T_STRING); }

void f_pointerp() { answer(sp->type == T_ARRAY); }

void f_objectp() { answer(sp->type == T_OBJECT && !(sp->u.ob->flags & O_DESTRUCTED)); }

void f_mapp() { answer(sp->type == T_MAPPING); }

void f_classp() { answer(sp->type == T_CLASS); }

void f_bufferp() { answer(sp->type == T_BUFFER); }

// For a function value: its kind, plus 0x10 when it has bound arguments
// and 0x20 when its owner is gone.
void f_functionp() {
    if (sp->type != T_FUNCTION) {
        answer(0);
        return;
    }
    const funp* f = sp->u.fp;
    int kind = f->kind;
    if (f->args) kind |= 0x10;
    if (!f->owner || (f->owner->flags & O_DESTRUCTED)) kind |= 0x20;
    answer(kind);
}
