// compiler/types.cpp - compile-time type words: printing, the two
// compatibility relations, and type error messages.
//
// Modifier bits (0x7f00) never take part in a comparison.  Class types are
// equal only to themselves; arrays only to arrays of the same element type,
// with the mixed array standing for any array.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "compiler/compiler.h"

namespace {

const char* const compiler_type_names[] = {
    "unknown", "mixed", "void", "void", "int", "string",
    "object", "mapping", "function", "float", "buffer",
};
constexpr int NUM_TYPE_CODES = 11;

constexpr unsigned bit(int code) { return 1u << code; }

// Row c: the codes a value of code c may be used as.
const unsigned compatible[NUM_TYPE_CODES] = {
    0,                                                                   // unknown
    0x7ff,                                                               // mixed
    bit(TYPE_ANY) | bit(TYPE_NOVALUE) | bit(TYPE_VOID) | bit(TYPE_NUMBER),
    bit(TYPE_ANY) | bit(TYPE_VOID) | bit(TYPE_NUMBER),
    bit(TYPE_ANY) | bit(TYPE_NUMBER) | bit(TYPE_REAL),
    bit(TYPE_ANY) | bit(TYPE_STRING),
    bit(TYPE_ANY) | bit(TYPE_OBJECT),
    bit(TYPE_ANY) | bit(TYPE_MAPPING),
    bit(TYPE_ANY) | bit(TYPE_FUNCTION),
    bit(TYPE_ANY) | bit(TYPE_NUMBER) | bit(TYPE_REAL),
    bit(TYPE_ANY) | bit(TYPE_BUFFER),
};

// Row c: the codes a variable of code c may hold at run time.
const unsigned may_hold[NUM_TYPE_CODES] = {
    bit(TYPE_ANY) | bit(TYPE_UNKNOWN),
    0x7ff,
    bit(TYPE_ANY) | bit(TYPE_NOVALUE) | bit(TYPE_VOID),
    bit(TYPE_ANY) | bit(TYPE_NOVALUE) | bit(TYPE_VOID),
    bit(TYPE_ANY) | bit(TYPE_NUMBER),
    bit(TYPE_ANY) | bit(TYPE_STRING),
    bit(TYPE_ANY) | bit(TYPE_OBJECT),
    bit(TYPE_ANY) | bit(TYPE_MAPPING),
    bit(TYPE_ANY) | bit(TYPE_FUNCTION),
    bit(TYPE_ANY) | bit(TYPE_REAL),
    bit(TYPE_ANY) | bit(TYPE_BUFFER),
};

// Codes outside the table (never produced by the grammar) count as unknown.
int code_of(int t) {
    int c = t & 0x1f;
    return c < NUM_TYPE_CODES ? c : TYPE_UNKNOWN;
}

}  // namespace

std::string get_type_name(int type) {
    std::string s;
    if (type & 0x0100) s += "hidden ";
    if (type & 0x4000) s += "public ";
    if (type & 0x0200) s += "private ";
    if (type & 0x0400) s += "static ";
    if (type & 0x1000) s += "nomask ";
    // In a class type the bit 0x20 belongs to the class index.
    if ((type & 0x0020) && !(type & TYPE_MOD_CLASS)) s += "varargs ";
    if (type & TYPE_MOD_CLASS) {
        s += "class ";
    } else {
        s += compiler_type_names[code_of(type)];
        s += ' ';
    }
    if (type & TYPE_MOD_ARRAY)
        s += "* ";
    return s;
}

std::string get_two_types(int type1, int type2) {
    return "( " + get_type_name(type1) + "vs " + get_type_name(type2) + ")";
}

bool compatible_types(int t1, int t2) {
    t1 &= ~TYPE_MOD_MASK;
    t2 &= ~TYPE_MOD_MASK;
    if (t1 == TYPE_ANY || t2 == TYPE_ANY)
        return true;
    constexpr int MIXED_ARRAY = TYPE_MOD_ARRAY | TYPE_ANY;
    if ((t1 == MIXED_ARRAY && (t2 & TYPE_MOD_ARRAY)) || (t2 == MIXED_ARRAY && (t1 & TYPE_MOD_ARRAY)))
        return true;
    if ((t1 | t2) & TYPE_MOD_CLASS)
        return t1 == t2;
    if ((t1 | t2) & TYPE_MOD_ARRAY)
        return t1 == t2;
    return (compatible[code_of(t1)] & bit(code_of(t2))) != 0;
}

bool compatible_types2(int t1, int t2) {
    return compatible_types(t1, t2) || compatible_types(t2, t1);
}

bool type_may_hold(int variable_type, int value_type) {
    variable_type &= ~TYPE_MOD_MASK;
    value_type &= ~TYPE_MOD_MASK;
    if ((variable_type | value_type) & (TYPE_MOD_CLASS | TYPE_MOD_ARRAY))
        return variable_type == TYPE_ANY || value_type == TYPE_ANY || variable_type == value_type;
    return (may_hold[code_of(variable_type)] & bit(code_of(value_type))) != 0;
}

bool type_holds_int(int type) {
    return type_may_hold(type, TYPE_NUMBER);
}

void type_error(const char* msg, int type) {
    std::string s = msg;
    s += ": \"" + get_type_name(type) + "\"";
    yyerror(s.c_str());
}

// msg, the two type names and the optional tail.
static std::string with_types(const char* msg, int type1, int type2, const char* tail) {
    std::string s = msg + get_two_types(type1, type2);
    if (tail)
        s += tail;
    return s;
}

void error_with_types(const char* msg, int type1, int type2, const char* tail) {
    yyerror(with_types(msg, type1, type2, tail).c_str());
}

void warn_with_types(const char* msg, int type1, int type2, const char* tail) {
    yywarn(with_types(msg, type1, type2, tail).c_str());
}

void yyerrorf(const char* fmt, ...) {
    char buf[1100];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    yyerror(buf);
}

void yywarnf(const char* fmt, ...) {
    char buf[1100];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    yywarn(buf);
}
