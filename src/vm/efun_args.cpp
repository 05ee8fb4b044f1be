// vm/efun_args.cpp - the run-time argument checks of efuns and
// operators, and their messages.
#include <cstdio>
#include <cstring>

#include "vm/efun_table.h"
#include "values/svalue_to_string.h"
#include "values/svalue.h"
#include "vm/error.h"

// Type names in tag order, for "Expected:" lists.
static const struct {
    int tag;
    const char* name;
} type_names[] = {
    {T_NUMBER, "int"},      {T_STRING, "string"},  {T_ARRAY, "array"},
    {T_OBJECT, "object"},   {T_MAPPING, "mapping"}, {T_FUNCTION, "function"},
    {T_REAL, "float"},      {T_BUFFER, "buffer"},  {T_CLASS, "class"},
};

const char* type_mask_names(int mask, char* buf, unsigned size) {
    if (size == 0) return buf;
    buf[0] = 0;
    size_t used = 0;
    for (const auto& t : type_names) {
        if (!(mask & t.tag)) continue;
        int n = std::snprintf(buf + used, size - used, "%s%s", used ? " or " : "", t.name);
        if (n < 0 || (size_t)n >= size - used) break;
        used += (size_t)n;
    }
    return buf;
}

void bad_argument(const svalue* value, int expected, int arg, int code) {
    char expect[128];
    type_mask_names(expected, expect, sizeof expect);
    // The buffer is released when error() unwinds through this frame (or
    // when the printer itself raises); error() copies the text first.
    struct printed {
        outbuffer_t buf;
        printed() { outbuf_zero(&buf); }
        ~printed() { outbuf_free(&buf); }
    } got;
    svalue_to_string(value, &got.buf, 0, 0, 0);
    error("Bad argument %d to %s%s\nExpected: %s Got: %s.\n", arg, query_instr_name(code),
          code >= EFUN_FIRST_CODE ? "()" : "", expect, outbuf_text(&got.buf));
}

void bad_arg(int arg, int code) {
    error("Bad Argument %d to %s()\n", arg, query_instr_name(code));
}

void check_efun_args(const svalue* top, int num, int code) {
    const instr_entry& e = instrs[code];
    int checked = num < EFUN_MAX_CHECKED_ARGS ? num : EFUN_MAX_CHECKED_ARGS;
    const svalue* first = top - (num - 1);
    for (int i = 0; i < checked; i++)
        if (!(first[i].type & e.type[i])) bad_argument(&first[i], e.type[i], i + 1, code);
}
