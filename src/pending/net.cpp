// pending/net.cpp - weak stand-ins for the world routines the connection
// layer calls (declared in pending/net.h).
#include "pending/net.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "values/stralloc.h"
#include "values/svalue.h"
#include "world/object.h"

#define PENDING __attribute__((weak))

PENDING void ed_cmd(char*) {}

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
