// vm/sscanf.cpp - the "sscanf" instruction and its format language, and the
// slot handling of "parse_command", which fills variables the same way.
//
// inter_sscanf walks the format and the input side by side.  A conversion
// that assigns fills the next result slot, from the lowest one up, so the
// last value ends on top; skipped conversions ("%*") are performed and counted but
// assign nothing.  The scan ends at the first mismatch; the count of
// conversions performed so far is the result.  The subject and the format
// stay on the value stack while the scan runs, so an error frees them.
#include "vm/sscanf.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vm/efun_table.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/eoperators.h"
#include "vm/error.h"
#include "vm/opcodes.h"
#include "vm/world_hooks.h"

namespace {

struct scan_state {
    svalue* next_slot;   // where the next assigned value goes
    int slots_left;      // slots not yet assigned
    int count;           // conversions performed
};

// Claims the next slot for a value, raising `too_few` when none is left.
svalue* claim_slot(scan_state* st, const char* too_few) {
    if (st->slots_left <= 0)
        error("%s", too_few);
    st->slots_left--;
    return st->next_slot++;
}

const char too_few_plain[] = "Too few arguments to sscanf()\n";
const char too_few_period[] = "Too few arguments to sscanf().\n";

void store_string(scan_state* st, const char* from, size_t n, const char* too_few) {
    svalue* v = claim_slot(st, too_few);
    v->type = T_STRING;
    v->subtype = STRING_MALLOC;
    v->u.string = int_string_copy_n(from, n);
}

void store_number(scan_state* st, int32_t n) {
    svalue* v = claim_slot(st, too_few_plain);
    v->type = T_NUMBER;
    v->subtype = 0;
    v->u.ptr = nullptr;
    v->u.number = n;
}

void store_real(scan_state* st, float r) {
    svalue* v = claim_slot(st, too_few_plain);
    v->type = T_REAL;
    v->subtype = 0;
    v->u.ptr = nullptr;
    v->u.real = r;
}

// Reads an integer at in like strtol, saturating at the 32-bit range.
// Returns the end of the number, or in when there are no digits.
const char* scan_integer(const char* in, int base, int32_t* out) {
    char* end;
    errno = 0;
    long v = strtol(in, &end, base);
    if (end == in)
        return in;
    if (v > INT32_MAX)
        v = INT32_MAX;
    else if (v < INT32_MIN)
        v = INT32_MIN;
    *out = (int32_t)v;
    return end;
}

// Reads optional white space, an optional sign and digits with at most
// one decimal point (no exponent).  Returns the end, or in without digits.
const char* scan_real(const char* in, float* out) {
    const char* p = in;
    while (isspace((unsigned char)*p))
        p++;
    const char* num = p;
    if (*p == '+' || *p == '-')
        p++;
    bool digits = false, point = false;
    for (;; p++) {
        if (isdigit((unsigned char)*p))
            digits = true;
        else if (*p == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return in;
    std::string text(num, (size_t)(p - num));
    *out = strtof(text.c_str(), nullptr);
    return p;
}

// The expression of a "%(" conversion: f points just after "%(".  Returns
// the position of its closing ")", or null when it is unterminated.
// Nested parentheses are counted and a backslash protects the next byte.
const char* find_regexp_end(const char* f) {
    int depth = 1;
    for (; *f; f++) {
        if (*f == '\\') {
            if (!f[1])
                return nullptr;
            f++;
        } else if (*f == '(') {
            depth++;
        } else if (*f == ')' && --depth == 0) {
            return f;
        }
    }
    return nullptr;
}

// The position where the conversion at f (after "%s", pointing at "%")
// can begin, searching the input from in; the end of the input when no
// such place exists.  For an expression, *re_found tells whether it was
// found at all.
const char* find_conversion_start(char letter, const char* in, const std::string& re, bool* re_found) {
    switch (letter) {
    case '%':
        for (; *in && *in != '%'; in++) {}
        return in;
    case 'd':
        for (; *in && !isdigit((unsigned char)*in); in++) {}
        return in;
    case 'f':
        for (; *in; in++)
            if (isdigit((unsigned char)*in) || (*in == '.' && isdigit((unsigned char)in[1])))
                break;
        return in;
    case 'x':
        for (; *in; in++)
            if (*in == '0' && (in[1] == 'x' || in[1] == 'X') && isxdigit((unsigned char)in[2]))
                break;
        return in;
    default: {   // '('
        const char* start;
        const char* end;
        *re_found = sscanf_regexp_match(re.c_str(), in, false, &start, &end);
        return *re_found ? start : in + strlen(in);
    }
    }
}

}  // namespace

int inter_sscanf(const svalue* s, const svalue* fmt, svalue* slots, int num_arg) {
    scan_state st = {slots, num_arg, 0};
    const char* in = s->u.string;
    const char* f = fmt->u.string;

    for (;;) {
        // Literal text must match byte for byte.
        while (*f && *f != '%') {
            if (*f != *in)
                return st.count;
            f++;
            in++;
        }
        if (!*f)
            break;
        f++;   // past '%'
        if (*f == '%') {
            if (*in != '%')
                return st.count;
            in++;
            f++;
            continue;
        }
        bool skip = false;
        if (*f == '*') {
            skip = true;
            f++;
        }
        switch (*f) {
        case 0:
            error("Format string cannot end in '%%' in sscanf()\n");
        case 'd':
        case 'x': {
            int32_t n;
            const char* end = scan_integer(in, *f == 'd' ? 10 : 16, &n);
            if (end == in)
                return st.count;
            if (!skip)
                store_number(&st, n);
            st.count++;
            in = end;
            f++;
            continue;
        }
        case 'f': {
            float r;
            const char* end = scan_real(in, &r);
            if (end == in)
                return st.count;
            if (!skip)
                store_real(&st, r);
            st.count++;
            in = end;
            f++;
            continue;
        }
        case '(': {
            const char* close = find_regexp_end(f + 1);
            if (!close)
                error("Bad regexp format: '%%%s' in sscanf format string\n", f);
            std::string re(f + 1, (size_t)(close - f - 1));
            const char* start;
            const char* end;
            if (!sscanf_regexp_match(re.c_str(), in, true, &start, &end))
                return st.count;
            if (!skip)
                store_string(&st, in, (size_t)(end - in), too_few_plain);
            st.count++;
            in = end;
            f = close + 1;
            continue;
        }
        case 's':
            break;
        default:
            error("Bad type : '%%%c' in sscanf() format string\n", *f);
        }

        // "%s": its end depends on what follows it in the format.
        f++;
        if (!*f) {   // the rest of the input
            size_t n = strlen(in);
            if (!skip)
                store_string(&st, in, n, too_few_plain);
            st.count++;
            in += n;
            break;
        }
        if (*f != '%') {   // literal text up to the next '%'
            size_t lit = strcspn(f, "%");
            const char* at = in;
            for (;; at++) {
                if (!strncmp(at, f, lit))
                    break;
                if (!*at)
                    return st.count;   // the text does not occur
            }
            if (!skip)
                store_string(&st, in, (size_t)(at - in), too_few_plain);
            st.count++;
            in = at + lit;
            f += lit;
            continue;
        }
        // Another conversion follows: find where it can start.
        const char* conv = f + 1;
        if (*conv == '*')
            conv++;
        char letter = *conv;
        std::string re;
        switch (letter) {
        case 0:
            error("Format string can't end in '%%'.\n");
        case 's':
            error("Illegal to have 2 adjacent %%s's in format string in sscanf()\n");
        case '%':
        case 'd':
        case 'f':
        case 'x':
            break;
        case '(': {
            const char* close = find_regexp_end(conv + 1);
            if (!close)
                error("Bad regexp format : '%%%s' in sscanf format string\n", conv);
            re.assign(conv + 1, (size_t)(close - conv - 1));
            break;
        }
        default:
            error("Bad type : '%%%c' in sscanf() format string\n", letter);
        }
        bool re_found = true;
        const char* at = find_conversion_start(letter, in, re, &re_found);
        if (!skip)
            store_string(&st, in, (size_t)(at - in), too_few_period);
        st.count++;
        in = at;
        if (!*in || !re_found)
            return st.count;
        // The loop goes on with the following conversion at `in`.
    }

    // The format is used up: leftover input goes to the next free slot.
    if (*in && st.slots_left > 0) {
        store_string(&st, in, strlen(in), too_few_plain);
        st.count++;
    }
    return st.count;
}

void f_sscanf(int num_arg) {
    svalue* base = sp - 1;   // the subject's slot receives the count
    if (base[0].type != T_STRING)
        bad_argument(&base[0], T_STRING, 1, OP_SSCANF);
    if (base[1].type != T_STRING)
        bad_argument(&base[1], T_STRING, 2, OP_SSCANF);
    check_stack_room(num_arg + 1);
    // Layout while scanning: count, num_arg result slots, subject, format.
    svalue subject = base[0];
    svalue format = base[1];
    base[num_arg + 1] = subject;
    base[num_arg + 2] = format;
    for (int i = 1; i <= num_arg; i++) {
        base[i].type = T_INVALID;
        base[i].subtype = 0;
        base[i].u.ptr = nullptr;
    }
    base[0] = const0;
    sp = base + num_arg + 2;
    int count = inter_sscanf(&base[num_arg + 1], &base[num_arg + 2], &base[1], num_arg);
    pop_2_elems();
    base[0].u.number = count;
}

void f_parse_command(int num_arg) {
    svalue* base = sp - 2;   // the command's slot receives the count
    if (base[0].type != T_STRING)
        bad_argument(&base[0], T_STRING, 1, OP_PARSE_COMMAND);
    if (!(base[1].type & (T_ARRAY | T_OBJECT)))
        bad_argument(&base[1], T_ARRAY | T_OBJECT, 2, OP_PARSE_COMMAND);
    if (base[2].type != T_STRING)
        bad_argument(&base[2], T_STRING, 3, OP_PARSE_COMMAND);
    check_stack_room(num_arg + 1);
    // Layout while matching: count, num_arg result slots, the three arguments.
    svalue args[3] = {base[0], base[1], base[2]};
    for (int i = 0; i < 3; i++)
        base[num_arg + 1 + i] = args[i];
    for (int i = 1; i <= num_arg; i++) {
        base[i].type = T_INVALID;
        base[i].subtype = 0;
        base[i].u.ptr = nullptr;
    }
    base[0] = const0;
    sp = base + num_arg + 3;
    int r = vm_world.parse_command(&base[num_arg + 1], &base[num_arg + 2], &base[num_arg + 3], &base[1], num_arg);
    pop_3_elems();
    base[0].u.number = r;
}
