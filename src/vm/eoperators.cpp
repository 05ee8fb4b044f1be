// vm/eoperators.cpp - the operator instructions on every type pair.
//
// Stack discipline: a binary operator reads a = sp[-1] and b = sp[0], frees
// what it no longer needs, writes its result into sp[-1] and lowers sp.  An
// error may be raised at any point before the result is written; operands
// still on the stack are then freed by the unwind, so a routine never leaves
// a slot that owns a reference it has handed on.  When a values-layer
// routine consumes an operand, the slot is cleared to the number 0 first,
// so an error inside that routine cannot free it twice.
//
// int arithmetic is done on uint32_t and cast back: LPC ints wrap, and the
// host must never trap (INT_MIN / -1 is INT_MIN, INT_MIN % -1 is 0).
#include "vm/eoperators.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/limits.h"
#include "values/array.h"
#include "values/buffer.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/error.h"
#include "vm/opcodes.h"
#include "vm/efun_table.h"
#include "base/fatal.h"
#include "values/object.h"

// ---------------------------------------------------------------------------
// Small helpers.

static inline int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static inline int32_t wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static inline int32_t wrap_mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
static inline int32_t wrap_neg(int32_t a) { return (int32_t)(0u - (uint32_t)a); }
// Callers have excluded b == 0.
static inline int32_t safe_div(int32_t a, int32_t b) { return b == -1 ? wrap_neg(a) : a / b; }
static inline int32_t safe_mod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
static inline int32_t lsh32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a << (b & 31)); }
static inline int32_t rsh32(int32_t a, int32_t b) { return a >> (b & 31); }

static inline void put_number(svalue* v, int32_t n) {
    v->type = T_NUMBER;
    v->subtype = 0;
    v->u.ptr = nullptr;   // keep the whole payload defined
    v->u.number = n;
}
static inline void put_real(svalue* v, float r) {
    v->type = T_REAL;
    v->subtype = 0;
    v->u.ptr = nullptr;
    v->u.real = r;
}

// A real converted to an int the way assignment operators store it:
// truncated toward zero, saturated at the int range, NaN giving 0.
static inline int32_t float_to_int(float r) {
    if (r != r)
        return 0;
    if (r >= 2147483648.0f)
        return INT32_MAX;
    if (r <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)r;
}
static inline void put_malloced_string(svalue* v, char* s) {
    v->type = T_STRING;
    v->subtype = STRING_MALLOC;
    v->u.string = s;
}
static inline bool is_numeric(const svalue* v) { return v->type & (T_NUMBER | T_REAL); }
static inline float as_float(const svalue* v) {
    return v->type == T_NUMBER ? (float)v->u.number : v->u.real;
}

// The text of a number or real as the operators print it.
static size_t format_number(char* buf, size_t room, const svalue* v) {
    int n = v->type == T_NUMBER ? snprintf(buf, room, "%d", v->u.number)
                                : snprintf(buf, room, "%f", (double)v->u.real);
    return n < 0 ? 0 : ((size_t)n < room ? (size_t)n : room - 1);
}

// Builds the concatenation of two byte runs as a new malloced string.
static char* concat_new(const char* x, size_t xl, const char* y, size_t yl) {
    if (xl + yl > (size_t)max_string_length)
        error("Maximum string length exceeded in concatenation.\n");
    char* s = int_new_string(xl + yl);
    memcpy(s, x, xl);
    memcpy(s + xl, y, yl);
    s[xl + yl] = 0;
    return s;
}

// Appends yl bytes to the string in slot t, growing it in place when it is
// a private string with count 1, else replacing it by a new string.  The
// bytes at y must not live inside t's string.
static void append_to_string(svalue* t, const char* y, size_t yl) {
    size_t tl = svalue_strlen(t);
    if (tl + yl > (size_t)max_string_length)
        error("Maximum string length exceeded in concatenation.\n");
    if (t->subtype == STRING_MALLOC && string_header_of(t->u.string)->ref == 1) {
        char* s = grow_string(t->u.string, tl + yl);
        if (!s)
            fatal("Out of memory!\n");
        memcpy(s + tl, y, yl);
        s[tl + yl] = 0;
        t->u.string = s;
        return;
    }
    char* s = concat_new(t->u.string, tl, y, yl);
    free_string_svalue(t);
    put_malloced_string(t, s);
}

// Appends the text of the value y to the string in t (in place when t's
// string is private).  y is a string, a number, a real or an object.
static void append_value(svalue* t, const svalue* y) {
    char buf[64];
    switch (y->type) {
    case T_STRING:
        if (y->u.string == t->u.string) {   // s += s: copy before growing
            size_t n = svalue_strlen(y);
            char* s = concat_new(y->u.string, n, y->u.string, n);
            free_string_svalue(t);
            put_malloced_string(t, s);
            return;
        }
        append_to_string(t, y->u.string, svalue_strlen(y));
        return;
    case T_OBJECT: {
        const char* name = y->u.ob->name;
        size_t nl = strlen(name);
        size_t tl = svalue_strlen(t);
        if (tl + nl + 1 > (size_t)max_string_length)
            error("Maximum string length exceeded in concatenation.\n");
        append_to_string(t, "/", 1);
        append_to_string(t, name, nl);
        return;
    }
    default:
        append_to_string(t, buf, format_number(buf, sizeof buf, y));
        return;
    }
}

// Prepends the text of the value x (number, real or object) to the string
// in slot t, leaving a new malloced string there.
static void prepend_value(svalue* t, const svalue* x) {
    char buf[64];
    const char* xs = buf;
    size_t xl, pl = 0;
    if (x->type == T_OBJECT) {
        pl = 1;   // "/" and the object's name
        xs = x->u.ob->name;
        xl = strlen(xs);
    } else {
        xl = format_number(buf, sizeof buf, x);
    }
    size_t tl = svalue_strlen(t);
    if (pl + xl + tl > (size_t)max_string_length)
        error("Maximum string length exceeded in concatenation.\n");
    char* s = int_new_string(pl + xl + tl);
    s[0] = '/';
    memcpy(s + pl, xs, xl);
    memcpy(s + pl + xl, t->u.string, tl);
    s[pl + xl + tl] = 0;
    free_string_svalue(t);
    put_malloced_string(t, s);
}

// Moves an array out of a slot (which is left holding the number 0) so a
// consuming values-layer call owns it alone (used where the target's
// reference is handed over while the slot must not be freed again).
static inline array* take_array(svalue* v) {
    array* a = v->u.arr;
    put_number(v, 0);
    return a;
}

static inline void put_array(svalue* v, array* a) {
    v->type = T_ARRAY;
    v->subtype = 0;
    v->u.arr = a;
}

static inline void put_buffer(svalue* v, buffer* b) {
    v->type = T_BUFFER;
    v->subtype = 0;
    v->u.buf = b;
}

static inline void put_mapping(svalue* v, mapping* m) {
    v->type = T_MAPPING;
    v->subtype = 0;
    v->u.map = m;
}

// The concatenation of two buffers as a new buffer.
static buffer* concat_buffers(const buffer* x, const buffer* y) {
    uint64_t n = (uint64_t)x->size + y->size;
    if (n > (uint64_t)max_buffer_size)
        error("Illegal buffer size.\n");
    buffer* b = allocate_buffer((int)n);
    if (n) {
        memcpy(b->item, x->item, x->size);
        memcpy(b->item + x->size, y->item, y->size);
    }
    return b;
}

// The target of the lvalue on top of the stack.
static inline svalue* lvalue_target() { return sp->u.lvalue; }

// Stores a number into the byte of the live character lvalue, refusing a 0
// byte inside a string.
static void store_lvalue_byte(int32_t n) {
    unsigned char c = (unsigned char)n;
    if (c == 0 && global_lvalue_byte.subtype == STRING_CHAR_LVALUE)
        error("Strings cannot contain 0 bytes.\n");
    *global_lvalue_byte.u.lvalue_byte = c;
}

// ---------------------------------------------------------------------------
// Addition.

[[noreturn]] static void bad_add(const svalue* a, const svalue* b, const char* fmt) {
    error(fmt, type_name(a->type), type_name(b->type));
}

static const char add_err_blanks[] = "Bad type argument to +.  Had %s and %s.\n";
static const char add_err_plain[] = "Bad type argument to +. Had %s and %s\n";
static const char add_err_period[] = "Bad type argument to +. Had %s and %s.\n";

void f_add() {
    svalue* a = sp - 1;
    svalue* b = sp;
    switch (b->type) {
    case T_NUMBER:
        switch (a->type) {
        case T_NUMBER:
            put_number(a, wrap_add(a->u.number, b->u.number));
            break;
        case T_STRING:
            append_value(a, b);
            break;
        case T_REAL:
            put_real(a, a->u.real + (float)b->u.number);
            break;
        default:
            bad_add(a, b, add_err_blanks);
        }
        sp--;
        return;
    case T_STRING:
        switch (a->type) {
        case T_STRING:
            append_value(a, b);
            break;
        case T_NUMBER:
        case T_REAL:
        case T_OBJECT: {
            // The result is the printed a followed by b: build it in b's slot.
            prepend_value(b, a);
            free_svalue(a);
            *a = *b;
            sp--;
            return;
        }
        default:
            bad_add(a, b, add_err_plain);
        }
        free_string_svalue(b);
        sp--;
        return;
    case T_ARRAY:
        if (a->type != T_ARRAY)
            bad_add(a, b, add_err_plain);
        // add_array consumes both operands, or raises before touching them.
        put_array(a, add_array(a->u.arr, b->u.arr));
        sp--;
        return;
    case T_OBJECT:
        if (a->type != T_STRING)
            bad_add(a, b, add_err_blanks);
        append_value(a, b);
        free_svalue(b);
        sp--;
        return;
    case T_MAPPING:
        if (a->type != T_MAPPING)
            bad_add(a, b, add_err_plain);
        {
            mapping* m = add_mapping(a->u.map, b->u.map);
            free_svalue(b);
            sp--;
            free_svalue(a);
            put_mapping(a, m);
        }
        return;
    case T_REAL:
        switch (a->type) {
        case T_NUMBER:
            put_real(a, (float)a->u.number + b->u.real);
            break;
        case T_REAL:
            put_real(a, a->u.real + b->u.real);
            break;
        case T_STRING:
            append_value(a, b);
            break;
        default:
            bad_add(a, b, add_err_plain);
        }
        sp--;
        return;
    case T_BUFFER:
        if (a->type != T_BUFFER)
            bad_add(a, b, add_err_period);
        {
            buffer* n = concat_buffers(a->u.buf, b->u.buf);
            free_svalue(b);
            sp--;
            free_svalue(a);
            put_buffer(a, n);
        }
        return;
    default:
        bad_add(a, b, add_err_blanks);
    }
}

// ---------------------------------------------------------------------------
// Subtraction, multiplication, division, modulus.

void f_subtract() {
    svalue* a = sp - 1;
    svalue* b = sp;
    if (a->type == T_NUMBER && b->type == T_NUMBER) {
        put_number(a, wrap_sub(a->u.number, b->u.number));
    } else if (is_numeric(a) && is_numeric(b)) {
        put_real(a, as_float(a) - as_float(b));
    } else if (a->type == T_ARRAY && b->type == T_ARRAY) {
        put_array(a, subtract_array(a->u.arr, b->u.arr));   // consumes both
        sp--;
        return;
    } else if (!(a->type & (T_NUMBER | T_ARRAY | T_REAL))) {
        error("Bad left type to -.\n");
    } else if (!(b->type & (T_NUMBER | T_ARRAY | T_REAL))) {
        error("Bad right type to -.\n");
    } else {
        error("Arguments to - do not have compatible types.\n");
    }
    sp--;
}

void f_multiply() {
    svalue* a = sp - 1;
    svalue* b = sp;
    if (a->type == T_NUMBER && b->type == T_NUMBER) {
        put_number(a, wrap_mul(a->u.number, b->u.number));
    } else if (is_numeric(a) && is_numeric(b)) {
        put_real(a, as_float(a) * as_float(b));
    } else if (a->type == T_MAPPING && b->type == T_MAPPING) {
        mapping* m = compose_mapping(a->u.map, b->u.map, 1);
        free_svalue(b);
        sp--;
        free_svalue(a);
        put_mapping(a, m);
        return;
    } else {
        constexpr uint16_t ok = T_NUMBER | T_MAPPING | T_REAL;   // 162
        if ((a->type & ok) && (b->type & ok))
            error("Args to * are not compatible.\n");
        if (a->type & ok)
            bad_argument(b, ok, 2, OP_MULTIPLY);
        bad_argument(a, ok, 1, OP_MULTIPLY);
    }
    sp--;
}

void f_divide() {
    svalue* a = sp - 1;
    svalue* b = sp;
    constexpr uint16_t numeric = T_NUMBER | T_REAL;   // 130
    if (!(a->type & numeric))
        bad_argument(a, numeric, 1, OP_DIVIDE);
    if (!(b->type & numeric))
        bad_argument(b, numeric, 2, OP_DIVIDE);
    if (a->type == T_NUMBER && b->type == T_NUMBER) {
        if (b->u.number == 0)
            error("Division by zero\n");
        put_number(a, safe_div(a->u.number, b->u.number));
    } else if (a->type == T_NUMBER) {   // number / real
        if (b->u.real == 0.0f)
            error("Division by 0.0\n");
        put_real(a, (float)a->u.number / b->u.real);
    } else {                           // real / number or real / real
        if (as_float(b) == 0.0f)
            error("Division by zero\n");
        put_real(a, a->u.real / as_float(b));
    }
    sp--;
}

void f_mod() {
    svalue* a = sp - 1;
    svalue* b = sp;
    if (a->type != T_NUMBER)
        bad_argument(a, T_NUMBER, 1, OP_MOD);
    if (b->type != T_NUMBER)
        bad_argument(b, T_NUMBER, 2, OP_MOD);
    if (b->u.number == 0)
        error("Modulus by zero.\n");
    put_number(a, safe_mod(a->u.number, b->u.number));
    sp--;
}

// ---------------------------------------------------------------------------
// Bitwise operators.

static inline void check_two_numbers(int instr) {
    if (sp[-1].type != T_NUMBER)
        bad_argument(sp - 1, T_NUMBER, 1, instr);
    if (sp->type != T_NUMBER)
        bad_argument(sp, T_NUMBER, 2, instr);
}

void f_and() {
    if (sp[-1].type == T_ARRAY && sp->type == T_ARRAY) {
        // Consumes both; the right operand goes first.
        put_array(sp - 1, intersect_array(sp->u.arr, sp[-1].u.arr));
        sp--;
        return;
    }
    check_two_numbers(OP_AND);
    sp--;
    sp->u.number &= sp[1].u.number;
    sp->subtype = 0;
}

void f_or() {
    if (sp[-1].type == T_ARRAY && sp->type == T_ARRAY) {
        // Consumes both, or raises before touching them.
        put_array(sp - 1, union_array(sp[-1].u.arr, sp->u.arr));
        sp--;
        return;
    }
    check_two_numbers(OP_OR);
    sp--;
    sp->u.number |= sp[1].u.number;
    sp->subtype = 0;
}

void f_xor() {
    check_two_numbers(OP_XOR);
    sp--;
    sp->u.number ^= sp[1].u.number;
    sp->subtype = 0;
}

void f_lsh() {
    check_two_numbers(OP_LSH);
    sp--;
    put_number(sp, lsh32(sp->u.number, sp[1].u.number));
}

void f_rsh() {
    check_two_numbers(OP_RSH);
    sp--;
    put_number(sp, rsh32(sp->u.number, sp[1].u.number));
}

// ---------------------------------------------------------------------------
// Unary operators.

void f_not() {
    if (sp->type == T_NUMBER) {
        put_number(sp, sp->u.number == 0);
        return;
    }
    free_svalue(sp);
    put_number(sp, 0);
}

void f_negate() {
    if (sp->type == T_NUMBER)
        put_number(sp, wrap_neg(sp->u.number));
    else if (sp->type == T_REAL)
        sp->u.real = -sp->u.real;
    else
        error("Bad argument to unary minus\n");
}

void f_compl() {
    if (sp->type != T_NUMBER)
        error("Bad argument to ~\n");
    put_number(sp, ~sp->u.number);
}

// ---------------------------------------------------------------------------
// Comparisons.

bool lpc_equal(const svalue* a, const svalue* b) {
    if (a->type != b->type) {
        if (a->type == T_NUMBER && b->type == T_REAL)
            return (float)a->u.number == b->u.real;
        if (a->type == T_REAL && b->type == T_NUMBER)
            return a->u.real == (float)b->u.number;
        return false;
    }
    switch (a->type) {
    case T_NUMBER:
        return a->u.number == b->u.number;
    case T_REAL:
        return a->u.real == b->u.real;
    case T_STRING:
        if (a->u.string == b->u.string)
            return true;
        if ((a->subtype & STRING_COUNTED) && (b->subtype & STRING_COUNTED)) {
            // Equal shared strings are one block; otherwise lengths first.
            if (a->subtype == STRING_SHARED && b->subtype == STRING_SHARED)
                return false;
            if (string_header_of(a->u.string)->size != string_header_of(b->u.string)->size)
                return false;
        }
        return strcmp(a->u.string, b->u.string) == 0;
    default:
        return a->u.ptr == b->u.ptr;
    }
}

// The three-way order of two values for <, <=, >, >=; raises the operator's
// bad-argument error for other types.  Returns -1, 0, 1, or 2 when the
// values are unordered (a NaN is involved).
static int lpc_compare(const svalue* a, const svalue* b, int instr) {
    if (a->type == T_NUMBER && b->type == T_NUMBER)
        return a->u.number < b->u.number ? -1 : a->u.number > b->u.number;
    if (is_numeric(a) && is_numeric(b)) {
        float x = as_float(a), y = as_float(b);
        if (x < y)
            return -1;
        if (x > y)
            return 1;
        return x == y ? 0 : 2;
    }
    if (a->type == T_STRING && b->type == T_STRING) {
        int c = strcmp(a->u.string, b->u.string);   // bytes compare unsigned
        return c < 0 ? -1 : c > 0;
    }
    if (!(a->type & (T_NUMBER | T_STRING | T_REAL)))
        bad_argument(a, T_NUMBER | T_STRING | T_REAL, 1, instr);
    bad_argument(b, a->type == T_STRING ? T_STRING : (T_NUMBER | T_REAL), 2, instr);
}

bool lpc_less(const svalue* a, const svalue* b, int instr) { return lpc_compare(a, b, instr) == -1; }

bool lpc_less_equal(const svalue* a, const svalue* b, int instr) {
    int c = lpc_compare(a, b, instr);
    return c == -1 || c == 0;
}

// Replaces the two operands by the number r.
static inline void finish_compare(int r) {
    free_svalue(sp);
    sp--;
    free_svalue(sp);
    put_number(sp, r);
}

void f_eq() { finish_compare(lpc_equal(sp - 1, sp)); }
void f_ne() { finish_compare(!lpc_equal(sp - 1, sp)); }
void f_lt() { finish_compare(lpc_compare(sp - 1, sp, OP_LT) == -1); }
void f_gt() { finish_compare(lpc_compare(sp - 1, sp, OP_GT) == 1); }
void f_le() {
    int c = lpc_compare(sp - 1, sp, OP_LE);
    finish_compare(c == -1 || c == 0);
}
void f_ge() {
    int c = lpc_compare(sp - 1, sp, OP_GE);
    finish_compare(c == 1 || c == 0);
}

// ---------------------------------------------------------------------------
// Increment and decrement.  `delta` is +1 or -1; `want` says what the
// instruction leaves: 0 nothing, 1 the new value, 2 the old value.

static void step_lvalue(int delta, int want) {
    svalue* t = lvalue_target();
    svalue result;
    switch (t->type) {
    case T_NUMBER:
        if (want == 2)
            put_number(&result, t->u.number);
        put_number(t, wrap_add(t->u.number, delta));
        if (want == 1)
            result = *t;
        break;
    case T_REAL:
        if (want == 2)
            result = *t;
        t->u.real += (float)delta;
        if (want == 1)
            result = *t;
        break;
    case T_LVALUE_BYTE: {
        unsigned char old = *global_lvalue_byte.u.lvalue_byte;
        unsigned char c = (unsigned char)(old + delta);
        store_lvalue_byte(c);
        put_number(&result, want == 2 ? old : c);
        break;
    }
    default:
        error(delta > 0 ? "++ of non-numeric argument\n" : "-- of non-numeric argument\n");
    }
    if (want)
        *sp = result;   // the lvalue owns nothing: overwrite it
    else
        sp--;
}

void f_inc() { step_lvalue(1, 0); }
void f_dec() { step_lvalue(-1, 0); }
void f_pre_inc() { step_lvalue(1, 1); }
void f_post_inc() { step_lvalue(1, 2); }
void f_pre_dec() { step_lvalue(-1, 1); }
void f_post_dec() { step_lvalue(-1, 2); }

// ---------------------------------------------------------------------------
// Indexing.

// Reads element v of a container in place: a destructed object found there
// is replaced by const0u first.
static inline void clean_destructed(svalue* v) {
    if (v->type == T_OBJECT && (v->u.ob->flags & O_DESTRUCTED)) {
        free_svalue(v);
        *v = const0u;
    }
}

// Replaces i (sp[-1]) and the container (sp[0]) by the copy of *elem,
// which lives inside the container.
static void finish_index_copy(svalue* elem) {
    svalue copy;
    clean_destructed(elem);
    assign_svalue_no_free(&copy, elem);
    free_svalue(sp);      // may free elem
    sp--;
    free_svalue(sp);
    *sp = copy;
}

[[noreturn]] static void cannot_index(const svalue* v) {
    if (v->type == T_NUMBER && v->u.number == 0)
        error("Value being indexed is zero.\n");
    error("Cannot index value of type '%s'.\n", type_name(v->type));
}

// Index `i` into a container of `len` items counted from the end:
// len - i, computed without overflow.
static inline int64_t from_end(int64_t len, int32_t i) { return len - (int64_t)i; }

static void index_value(bool reversed) {
    svalue* v = sp;
    svalue* i = sp - 1;
    switch (v->type) {
    case T_STRING: {
        if (i->type != T_NUMBER)
            error(reversed ? "Indexing a string with an illegal type.\n"
                           : "String indexes must be integers.\n");
        int64_t len = (int64_t)svalue_strlen(v);
        int64_t pos = reversed ? from_end(len, i->u.number) : i->u.number;
        if (pos < 0 || pos > len)
            error("String index out of bounds.\n");
        int32_t c = (unsigned char)v->u.string[pos];
        free_string_svalue(v);
        sp--;
        put_number(sp, c);
        return;
    }
    case T_BUFFER: {
        if (i->type != T_NUMBER)
            error(reversed ? "Indexing a buffer with an illegal type.\n"
                           : "Buffer indexes must be integers.\n");
        int64_t len = v->u.buf->size;
        int64_t pos = reversed ? from_end(len, i->u.number) : i->u.number;
        if (pos < 0 || pos > len)
            error("Buffer index out of bounds.\n");
        int32_t c = pos == len ? 0 : v->u.buf->item[pos];
        free_svalue(v);
        sp--;
        put_number(sp, c);
        return;
    }
    case T_ARRAY: {
        if (i->type != T_NUMBER)
            error(reversed ? "Indexing an array with an illegal type\n"
                           : "Array indexes must be integers.\n");
        int64_t len = v->u.arr->size;
        int64_t pos;
        if (reversed) {
            pos = from_end(len, i->u.number);
            if (pos < 0 || pos >= len)
                error("Array index out of bounds.\n");
        } else {
            pos = i->u.number;
            if (pos < 0)
                error("Array index must be positive or zero.\n");
            if (pos >= len)
                error("Array index out of bounds.\n");
        }
        finish_index_copy(&v->u.arr->item[pos]);
        return;
    }
    case T_MAPPING:
        if (reversed)
            cannot_index(v);
        finish_index_copy(find_in_mapping(v->u.map, i));
        return;
    default:
        cannot_index(v);
    }
}

void f_index() { index_value(false); }
void f_rindex() { index_value(true); }

void f_member(int n) {
    if (sp->type != T_CLASS)
        error("Tried to take a member of something that isn't a class.\n");
    if (n >= sp->u.cls->size)
        error("Class has no corresponding member.\n");
    svalue* m = &sp->u.cls->item[n];
    svalue copy;
    clean_destructed(m);
    assign_svalue_no_free(&copy, m);
    free_svalue(sp);
    *sp = copy;
}

// A container reached as a value on the stack (not through an lvalue) is
// kept alive here while an lvalue into it may be in use: the stack slot is
// overwritten by the lvalue, and without this reference the element the
// lvalue points at could already be freed.  Only one such lvalue is live at
// a time, like the character and range lvalues.
static svalue held_container = {T_NUMBER, 0, {.number = 0}};

static void hold_container(svalue* v) {
    svalue old = held_container;
    held_container = *v;   // the reference moves from the stack slot
    put_number(v, 0);
    free_svalue(&old);
}

static inline void put_lvalue(svalue* slot, svalue* target) {
    slot->type = T_LVALUE;
    slot->subtype = 0;
    slot->u.lvalue = target;
}

void f_member_lvalue(int n) {
    svalue* c = sp->type == T_LVALUE ? sp->u.lvalue : sp;
    if (c->type != T_CLASS)
        error("Tried to take a member of something that isn't a class.\n");
    if (n >= c->u.cls->size)
        error("Class has no corresponding member.\n");
    svalue* m = &c->u.cls->item[n];
    if (c == sp)
        hold_container(sp);
    put_lvalue(sp, m);
}

void push_indexed_lvalue(bool reversed) {
    bool via_lvalue = sp->type == T_LVALUE;
    svalue* c = via_lvalue ? sp->u.lvalue : sp;
    svalue* i = sp - 1;
    svalue* target;
    if (c->type == T_MAPPING && !reversed) {
        target = find_for_insert(c->u.map, i, 0);
    } else {
        if (c->type != T_NUMBER && !(c->type & (T_ARRAY | T_BUFFER | T_STRING | T_MAPPING)))
            cannot_index(c);
        if (i->type != T_NUMBER)
            error("Illegal type of index\n");
        int32_t ix = i->u.number;
        switch (c->type) {
        case T_ARRAY: {
            int64_t len = c->u.arr->size;
            int64_t pos = reversed ? from_end(len, ix) : ix;
            if (pos < 0 || pos >= len)
                error(via_lvalue ? "Array index out of bounds\n" : "Array index out of bounds.\n");
            target = &c->u.arr->item[pos];
            break;
        }
        case T_BUFFER: {
            int64_t len = c->u.buf->size;
            int64_t pos = reversed ? from_end(len, ix) : ix;
            if (pos < 0 || pos >= len)
                error("Buffer index out of bounds.\n");
            global_lvalue_byte.type = T_LVALUE_BYTE;
            global_lvalue_byte.subtype = BUFFER_BYTE_LVALUE;
            global_lvalue_byte.u.lvalue_byte = &c->u.buf->item[pos];
            target = &global_lvalue_byte;
            break;
        }
        case T_STRING: {
            if (!via_lvalue)
                error("Illegal to make char lvalue from assigned string\n");
            int64_t len = (int64_t)svalue_strlen(c);
            int64_t pos = reversed ? from_end(len, ix) : ix;
            if (pos < 0 || pos >= len)
                error("Index out of bounds in string index lvalue.\n");
            unlink_string_svalue(c);
            global_lvalue_byte.type = T_LVALUE_BYTE;
            global_lvalue_byte.subtype = STRING_CHAR_LVALUE;
            global_lvalue_byte.u.lvalue_byte = (unsigned char*)c->u.string + pos;
            target = &global_lvalue_byte;
            break;
        }
        default:   // a reversed mapping, or a number
            cannot_index(c);
        }
    }
    if (!via_lvalue)
        hold_container(sp);
    sp--;
    free_svalue(sp);   // the index
    put_lvalue(sp, target);
}

// ---------------------------------------------------------------------------
// Ranges.

// Clamps a 64-bit index into int range for the values layer.
static inline int clamp_index(int64_t x) {
    if (x < -1)
        return -1;
    if (x > 0x7fffffff)
        return 0x7fffffff;
    return (int)x;
}

// Replaces the n index slots below the top and the top by *result.
static inline void finish_range(int nidx, const svalue* result) {
    sp -= nidx;
    *sp = *result;
}

// The bytes from..to inclusive of a run of len bytes (from clamped at 0,
// to at the end); empty when from >= len or to < from.
static char* string_slice(const char* s, int64_t len, int64_t from, int64_t to) {
    if (from < 0)
        from = 0;
    if (to >= len)
        to = len - 1;
    if (from >= len || to < from)
        return int_string_copy_n("", 0);
    return int_string_copy_n(s + from, (size_t)(to - from + 1));
}

static buffer* buffer_slice(const buffer* b, int64_t from, int64_t to) {
    int64_t len = b->size;
    if (from < 0)
        from = 0;
    if (to >= len)
        to = len - 1;
    if (from >= len || to < from)
        return allocate_buffer(0);
    buffer* n = allocate_buffer((int)(to - from + 1));
    memcpy(n->item, b->item + from, (size_t)(to - from + 1));
    return n;
}

// Slices the value v (string, array or buffer) from..to, freeing v and
// leaving the result in *out.  Returns false for other types.
static bool slice_value(svalue* v, int64_t from, int64_t to, svalue* out) {
    switch (v->type) {
    case T_STRING: {
        char* s = string_slice(v->u.string, (int64_t)svalue_strlen(v), from, to);
        free_string_svalue(v);
        put_malloced_string(out, s);
        return true;
    }
    case T_ARRAY:   // slice_array consumes the array, or raises before touching it
        put_array(out, slice_array(v->u.arr, clamp_index(from), clamp_index(to)));
        return true;
    case T_BUFFER: {
        buffer* b = buffer_slice(v->u.buf, from, to);
        free_svalue(v);
        put_buffer(out, b);
        return true;
    }
    default:
        return false;
    }
}

static int64_t value_length(const svalue* v) {
    switch (v->type) {
    case T_STRING: return (int64_t)svalue_strlen(v);
    case T_ARRAY: return v->u.arr->size;
    case T_BUFFER: return v->u.buf->size;
    default: return 0;
    }
}

void f_range(int flags) {
    svalue* v = sp;
    svalue* a = sp - 2;
    svalue* b = sp - 1;
    if (a->type != T_NUMBER)
        error("Start of range [ .. ] interval must be a number.\n");
    if (b->type != T_NUMBER)
        error("End of range [ .. ] interval must be a number.\n");
    if (!(v->type & (T_STRING | T_ARRAY | T_BUFFER)))
        error("Cannot index type '%s' using [ .. ] operator.\n", type_name(v->type));
    int64_t len = value_length(v);
    int64_t from = (flags & RANGE_FIRST_FROM_END) ? from_end(len, a->u.number) : a->u.number;
    int64_t to = (flags & RANGE_SECOND_FROM_END) ? from_end(len, b->u.number) : b->u.number;
    svalue result;
    slice_value(v, from, to, &result);
    finish_range(2, &result);
}

void f_extract_range(bool reversed) {
    svalue* v = sp;
    svalue* a = sp - 1;
    if (a->type != T_NUMBER)
        error("Start of range [ .. ] interval must be a number.\n");
    if (!(v->type & (T_STRING | T_ARRAY | T_BUFFER)))
        error("Bad argument to [ .. ] range operator.\n");
    int64_t len = value_length(v);
    int64_t from = reversed ? from_end(len, a->u.number) : a->u.number;
    svalue result;
    slice_value(v, from, len - 1, &result);
    finish_range(1, &result);
}

void push_lvalue_range(int flags) {
    if (sp->type != T_LVALUE)
        error("Range lvalue on illegal type\n");
    svalue* owner = sp->u.lvalue;
    int64_t len;
    switch (owner->type) {
    case T_STRING:
        unlink_string_svalue(owner);
        len = (int64_t)svalue_strlen(owner);
        break;
    case T_ARRAY:
        len = owner->u.arr->size;
        break;
    case T_BUFFER:
        len = owner->u.buf->size;
        break;
    default:
        error("Range lvalue on illegal type\n");
    }
    svalue* a = sp - 2;
    svalue* b = sp - 1;
    if (b->type != T_NUMBER)
        error("Illegal 2nd index type to range lvalue\n");
    int64_t index2 = (flags & RANGE_SECOND_FROM_END) ? from_end(len, b->u.number) + 1
                                                    : (int64_t)b->u.number + 1;
    if (index2 < 0 || index2 > len)
        error("The 2nd index to range lvalue must be >= -1 and < sizeof(indexed value)\n");
    if (a->type != T_NUMBER)
        error("Illegal 1st index type to range lvalue\n");
    int64_t index1 = (flags & RANGE_FIRST_FROM_END) ? from_end(len, a->u.number) : a->u.number;
    if (index1 < 0 || index1 > len)
        error("The 1st index to range lvalue must be >= 0 and <= sizeof(indexed value)\n");
    global_lvalue_range.index1 = (int32_t)index1;
    global_lvalue_range.index2 = (int32_t)index2;
    global_lvalue_range.size = (int32_t)len;
    global_lvalue_range.owner = owner;
    global_lvalue_range_sv.type = T_LVALUE_RANGE;
    sp -= 2;   // the two indexes are numbers: nothing to free
    put_lvalue(sp, &global_lvalue_range_sv);
}

// Stores rhs into the range; `consume` says whether rhs's reference is
// used up (then the caller must not free it).
static void store_range(svalue* rhs, bool consume) {
    svalue* owner = global_lvalue_range.owner;
    int64_t i1 = global_lvalue_range.index1;
    int64_t i2 = global_lvalue_range.index2;
    int64_t len = value_length(owner);
    // The owner may have changed length since the lvalue was made; never
    // address past its current end.
    if (i2 > len || i1 > len || len != global_lvalue_range.size)
        error("Range lvalue on illegal type\n");
    int64_t tail = len - i2;
    switch (owner->type) {
    case T_STRING: {
        if (rhs->type != T_STRING)
            error("Illegal rhs to string range lvalue.\n");
        int64_t rl = (int64_t)svalue_strlen(rhs);
        if (rl == i2 - i1 && owner->subtype == STRING_MALLOC &&
            string_header_of(owner->u.string)->ref == 1) {
            if (rl)
                memmove(owner->u.string + i1, rhs->u.string, (size_t)rl);
        } else {
            int64_t n = i1 + rl + tail;
            if (n > max_string_length)
                error("Maximum string length exceeded in concatenation.\n");
            char* s = int_new_string((size_t)n);
            memcpy(s, owner->u.string, (size_t)i1);
            memcpy(s + i1, rhs->u.string, (size_t)rl);
            memcpy(s + i1 + rl, owner->u.string + i2, (size_t)tail);
            s[n] = 0;
            free_string_svalue(owner);
            put_malloced_string(owner, s);
        }
        break;
    }
    case T_BUFFER: {
        if (rhs->type != T_BUFFER)
            error("Illegal rhs to buffer range lvalue.\n");
        buffer* r = rhs->u.buf;
        int64_t rl = r->size;
        if (rl == i2 - i1) {
            if (rl)
                memmove(owner->u.buf->item + i1, r->item, (size_t)rl);
        } else {
            int64_t n = i1 + rl + tail;
            if (n > max_buffer_size)
                error("Illegal buffer size.\n");
            buffer* b = allocate_buffer((int)n);
            buffer* o = owner->u.buf;
            if (n) {
                memcpy(b->item, o->item, (size_t)i1);
                memcpy(b->item + i1, r->item, (size_t)rl);
                memcpy(b->item + i1 + rl, o->item + i2, (size_t)tail);
            }
            free_svalue(owner);
            put_buffer(owner, b);
        }
        break;
    }
    case T_ARRAY: {
        if (rhs->type != T_ARRAY)
            error("Illegal rhs to array range lvalue\n");
        array* r = rhs->u.arr;
        array* o = owner->u.arr;
        int64_t rl = r->size;
        if (rl == i2 - i1) {
            if (r != o)   // the same array of the same size is already in place
                for (int64_t k = 0; k < rl; k++)
                    assign_svalue(&o->item[i1 + k], &r->item[k]);
        } else {
            int64_t n = i1 + rl + tail;
            array* na = allocate_empty_array((int)(n > 0x7fffffff ? -1 : n));
            for (int64_t k = 0; k < i1; k++)
                assign_svalue_no_free(&na->item[k], &o->item[k]);
            for (int64_t k = 0; k < rl; k++)
                assign_svalue_no_free(&na->item[i1 + k], &r->item[k]);
            for (int64_t k = 0; k < tail; k++)
                assign_svalue_no_free(&na->item[i1 + rl + k], &o->item[i2 + k]);
            free_svalue(owner);
            put_array(owner, na);
        }
        break;
    }
    default:
        error("Range lvalue on illegal type\n");
    }
    if (consume)
        free_svalue(rhs);
}

void assign_lvalue_range(svalue* rhs) { store_range(rhs, false); }
void copy_lvalue_range(svalue* rhs) { store_range(rhs, true); }

// ---------------------------------------------------------------------------
// Assignment.

void f_assign() {
    svalue* t = lvalue_target();
    svalue* x = sp - 1;
    switch (t->type) {
    case T_LVALUE_BYTE:
        if (x->type != T_NUMBER)
            error("Illegal rhs to char lvalue\n");
        store_lvalue_byte(x->u.number);
        break;
    case T_LVALUE_RANGE:
        assign_lvalue_range(x);
        break;
    default:
        assign_svalue(t, x);
    }
    sp--;   // x stays as the result
}

void f_void_assign() {
    svalue* t = lvalue_target();
    svalue* x = sp - 1;
    if (x->type == T_INVALID) {   // a conversion that did not happen
        sp -= 2;
        return;
    }
    switch (t->type) {
    case T_LVALUE_BYTE:
        if (x->type != T_NUMBER)
            error("Illegal rhs to char lvalue\n");
        store_lvalue_byte(x->u.number);
        sp -= 2;
        return;
    case T_LVALUE_RANGE:
        copy_lvalue_range(x);   // consumes x; on an error x stays on the stack
        sp -= 2;
        return;
    default: {
        svalue old = *t;
        *t = *x;   // the reference moves into the target
        sp -= 2;
        free_svalue(&old);
    }
    }
}

void f_void_assign_local(svalue* slot) {
    if (sp->type != T_INVALID) {
        svalue old = *slot;
        *slot = *sp;
        sp--;
        free_svalue(&old);
        return;
    }
    sp--;
}

// Ends an assignment operator: t holds the new value; unless is_void, x's
// slot (sp[-1]) receives a copy of it; the lvalue is dropped.
static inline void finish_op_assign(svalue* t, bool is_void) {
    svalue* x = sp - 1;
    if (is_void) {
        sp -= 2;
        free_svalue(x);
        return;
    }
    free_svalue(x);
    assign_svalue_no_free(x, t);
    sp--;
}

// Same, with a given number or real result (char targets, mixed types).
static inline void finish_op_assign_value(const svalue* r) {
    svalue* x = sp - 1;
    free_svalue(x);
    *x = *r;
    sp--;
}

void f_add_eq(bool is_void) {
    svalue* t = lvalue_target();
    svalue* x = sp - 1;
    switch (t->type) {
    case T_LVALUE_BYTE: {
        if (x->type != T_NUMBER)
            error("Bad right type to += of char lvalue.\n");
        unsigned char c = (unsigned char)(*global_lvalue_byte.u.lvalue_byte + x->u.number);
        store_lvalue_byte(c);
        if (is_void) {
            sp -= 2;
            return;
        }
        svalue r;
        put_number(&r, c);
        finish_op_assign_value(&r);
        return;
    }
    case T_NUMBER:
        if (x->type == T_NUMBER)
            put_number(t, wrap_add(t->u.number, x->u.number));
        else if (x->type == T_REAL)
            put_number(t, float_to_int((float)t->u.number + x->u.real));
        else
            error("Left hand side of += is a number (or zero); right side is not a number.\n");
        break;
    case T_REAL:
        if (!is_numeric(x))
            error("Left hand side of += is a number (or zero); right side is not a number.\n");
        t->u.real += as_float(x);
        break;
    case T_STRING:
        if (!(x->type & (T_STRING | T_NUMBER | T_REAL | T_OBJECT)))
            bad_argument(x, T_NUMBER | T_STRING | T_OBJECT | T_REAL, 2, OP_ADD_EQ);
        append_value(t, x);
        break;
    case T_ARRAY:
        if (x->type != T_ARRAY)
            bad_argument(x, T_ARRAY, 2, OP_ADD_EQ);
        {
            // add_array consumes both: the target's own reference and a new
            // one for x, which stays on the stack until it is freed below.
            if ((long)t->u.arr->size + x->u.arr->size > max_array_size)
                error("result of array addition is greater than maximum array size.\n");
            x->u.arr->ref++;
            array* a = take_array(t);
            put_array(t, add_array(a, x->u.arr));
        }
        break;
    case T_MAPPING:
        if (x->type != T_MAPPING)
            bad_argument(x, T_MAPPING, 2, OP_ADD_EQ);
        absorb_mapping(t->u.map, x->u.map);
        break;
    case T_BUFFER:
        if (x->type != T_BUFFER)
            bad_argument(x, T_BUFFER, 2, OP_ADD_EQ);
        {
            buffer* b = concat_buffers(t->u.buf, x->u.buf);
            free_svalue(t);
            put_buffer(t, b);
        }
        break;
    default:
        error("Bad Argument %d to %s()\n", 1, "+=");
    }
    finish_op_assign(t, is_void);
}

void f_sub_eq() {
    svalue* t = lvalue_target();
    svalue* x = sp - 1;
    svalue r;
    if (t->type == T_LVALUE_BYTE && x->type == T_NUMBER) {
        unsigned char c = (unsigned char)(*global_lvalue_byte.u.lvalue_byte - x->u.number);
        store_lvalue_byte(c);
        put_number(&r, c);
        finish_op_assign_value(&r);
        return;
    }
    if (t->type == T_NUMBER && x->type == T_NUMBER) {
        put_number(t, wrap_sub(t->u.number, x->u.number));
    } else if (t->type == T_NUMBER && x->type == T_REAL) {
        put_number(t, float_to_int((float)t->u.number - x->u.real));
        put_real(&r, (float)t->u.number);
        finish_op_assign_value(&r);
        return;
    } else if (t->type == T_REAL && is_numeric(x)) {
        t->u.real -= as_float(x);
    } else if (t->type == T_ARRAY && x->type == T_ARRAY) {
        x->u.arr->ref++;   // subtract_array consumes a reference of its own
        array* a = take_array(t);
        put_array(t, subtract_array(a, x->u.arr));
    } else if (!(x->type & (T_NUMBER | T_ARRAY | T_REAL))) {
        error("Bad right type to -=\n");
    } else if (t->type & (T_NUMBER | T_ARRAY | T_REAL)) {
        error("Arguments to -= do not match in type.\n");
    } else {
        error("Bad left type to -=\n");
    }
    finish_op_assign(t, false);
}

void f_mult_eq() {
    svalue* t = lvalue_target();
    svalue* x = sp - 1;
    svalue r;
    if (t->type == T_NUMBER && x->type == T_NUMBER) {
        put_number(t, wrap_mul(t->u.number, x->u.number));
    } else if (t->type == T_NUMBER && x->type == T_REAL) {
        put_number(t, float_to_int((float)t->u.number * x->u.real));
        put_real(&r, (float)t->u.number);
        finish_op_assign_value(&r);
        return;
    } else if (t->type == T_REAL && is_numeric(x)) {
        t->u.real *= as_float(x);
    } else if (t->type == T_MAPPING && x->type == T_MAPPING) {
        compose_mapping(t->u.map, x->u.map, 0);
    } else if (x->type & (T_NUMBER | T_MAPPING | T_REAL)) {
        error("Bad left type to *=\n");
    } else {
        error("Bad right type to *=\n");
    }
    finish_op_assign(t, false);
}

void f_div_eq() {
    svalue* t = lvalue_target();
    svalue* x = sp - 1;
    svalue r;
    if (t->type == T_NUMBER && x->type == T_NUMBER) {
        if (x->u.number == 0)
            error("Division by 0nn\n");
        put_number(t, safe_div(t->u.number, x->u.number));
    } else if (t->type == T_REAL && x->type == T_REAL) {
        if (x->u.real == 0.0f)
            error("Division by 0rr\n");
        t->u.real /= x->u.real;
    } else if (t->type == T_REAL && x->type == T_NUMBER) {
        if (x->u.number == 0)
            error("Division by 0rn\n");
        t->u.real /= (float)x->u.number;
    } else if (t->type == T_NUMBER && x->type == T_REAL) {
        if (x->u.real == 0.0f)
            error("Division by 0nr\n");
        put_number(t, float_to_int((float)t->u.number / x->u.real));
        put_real(&r, (float)t->u.number);
        finish_op_assign_value(&r);
        return;
    } else if (is_numeric(x)) {
        error("Bad left type to /=\n");
    } else {
        error("Bad right type to /=\n");
    }
    finish_op_assign(t, false);
}

// The number-only assignment operators.  `name` is the operator for the
// messages ("%=", "&=", ...).
static void int_op_eq(char op, const char* name) {
    svalue* t = lvalue_target();
    svalue* x = sp - 1;
    if (t->type != T_NUMBER)
        error("Bad left type to %s\n", name);
    if (x->type != T_NUMBER)
        error("Bad right type to %s\n", name);
    int32_t a = t->u.number, b = x->u.number, r;
    switch (op) {
    case '%':
        if (b == 0)
            error("Modulo by 0\n");
        r = safe_mod(a, b);
        break;
    case '&': r = a & b; break;
    case '|': r = a | b; break;
    case '^': r = a ^ b; break;
    case '<': r = lsh32(a, b); break;
    default: r = rsh32(a, b); break;
    }
    put_number(t, r);
    finish_op_assign(t, false);
}

void f_mod_eq() { int_op_eq('%', "%="); }
void f_xor_eq() { int_op_eq('^', "^="); }
void f_lsh_eq() { int_op_eq('<', "<<="); }
void f_rsh_eq() { int_op_eq('>', ">>="); }

void f_and_eq() {
    svalue* t = lvalue_target();
    if (t->type == T_ARRAY) {
        svalue* x = sp - 1;
        if (x->type != T_ARRAY)
            error("Bad left type to &=\n");
        x->u.arr->ref++;   // intersect_array consumes a reference of its own
        array* a = take_array(t);
        put_array(t, intersect_array(a, x->u.arr));
        finish_op_assign(t, false);
        return;
    }
    int_op_eq('&', "&=");
}

void f_or_eq() {
    svalue* t = lvalue_target();
    if (t->type == T_ARRAY) {
        svalue* x = sp - 1;
        if (x->type != T_ARRAY)
            error("Bad left type to |=\n");
        if ((long)t->u.arr->size + x->u.arr->size > max_array_size)
            error("result of array union could be greater than maximum array size.\n");
        x->u.arr->ref++;   // union_array consumes a reference of its own
        array* a = take_array(t);
        put_array(t, union_array(a, x->u.arr));
        finish_op_assign(t, false);
        return;
    }
    int_op_eq('|', "|=");
}
