// pending/net.cpp - weak stand-ins for the world routines the connection
// layer calls (declared in pending/net.h).  The command-giver stack works
// in its simplest form so that commands run before the world's own stack
// is in the tree; the others do nothing or refuse.
#include "pending/net.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "values/stralloc.h"
#include "values/svalue.h"
#include "world/object.h"

#define PENDING __attribute__((weak))

namespace {
object* giver_stack[64];
int giver_depth = 0;
}  // namespace

PENDING void save_command_giver(object* ob) {
    if (giver_depth < 64)
        giver_stack[giver_depth] = command_giver;
    giver_depth++;
    command_giver = ob;
}

PENDING void restore_command_giver() {
    if (giver_depth > 0 && --giver_depth < 64)
        command_giver = giver_stack[giver_depth];
}

PENDING void set_command_giver(object* ob) {
    command_giver = ob;
}

PENDING void update_load_av() {}
PENDING void ed_cmd(char*) {}
PENDING void save_ed_buffer(object*) {}

// Strings and numbers only, until the saved-value text is in the tree.
PENDING int restore_svalue_text(const char* text, svalue* out) {
    *out = const0u;
    if (text[0] == '"') {
        std::string s;
        const char* p = text + 1;
        for (; *p && *p != '"'; p++) {
            if (*p == '\\' && p[1])
                p++;
            s += *p;
        }
        if (*p != '"')
            return 0;
        out->type = T_STRING;
        out->subtype = STRING_MALLOC;
        out->u.string = int_string_copy(s.c_str());
        return 1;
    }
    char* end;
    long n = strtol(text, &end, 10);
    if (end == text)
        return 0;
    out->type = T_NUMBER;
    out->subtype = 0;
    out->u.number = (int32_t)n;
    return 1;
}

PENDING char* save_svalue_text(const svalue* v) {
    std::string s;
    if (v->type == T_STRING) {
        s = "\"";
        for (const char* p = v->u.string; *p; p++) {
            if (*p == '"' || *p == '\\')
                s += '\\';
            s += *p;
        }
        s += '"';
    } else if (v->type == T_NUMBER) {
        s = std::to_string(v->u.number);
    } else {
        s = "0";
    }
    return strdup(s.c_str());
}
