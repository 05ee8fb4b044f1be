// vm/eoperators_test_util.h - small helpers for the operator tests: building
// values on the stack, printing a value compactly, and catching LPC errors.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "values/stack.h"
#include "vm/error.h"
#include "values/object.h"

namespace opt {

// The shared string table exists before any test makes a string.
inline void ensure_strings() {
    if (!base_table)
        init_strings(1024);
}
struct strings_environment : testing::Environment {
    void SetUp() override { ensure_strings(); }
};
inline const bool strings_environment_added =
    (testing::AddGlobalTestEnvironment(new strings_environment), true);

using maker = std::function<void()>;

inline maker num(int32_t n) { return [n] { push_number(n); }; }
inline maker real(float r) { return [r] { push_real(r); }; }
inline maker str(const char* s) {
    std::string t = s;
    return [t] { push_malloced_string(int_string_copy(t.c_str())); };
}
inline maker shared(const char* s) {
    std::string t = s;
    return [t] {
        char* p = make_shared_string(t.c_str());
        push_shared_string(p);
        free_string(p);
    };
}
inline maker arr(std::vector<maker> items) {
    return [items] {
        for (const maker& m : items)
            m();
        array* a = allocate_empty_array((int)items.size());
        for (int i = (int)items.size() - 1; i >= 0; i--)
            a->item[i] = *sp--;
        push_refed_array(a);
    };
}
// A mapping of key/value makers, taken in pairs.
inline maker map(std::vector<maker> kv) {
    return [kv] {
        mapping* m = allocate_mapping((int)kv.size() / 2);
        push_refed_mapping(m);
        for (size_t i = 0; i + 1 < kv.size(); i += 2) {
            kv[i]();
            kv[i + 1]();
            svalue* slot = find_for_insert(m, sp - 1, 1);
            *slot = *sp--;
            pop_stack();
        }
    };
}
inline maker buf(std::vector<int> bytes) {
    return [bytes] {
        buffer* b = allocate_buffer((int)bytes.size());
        for (size_t i = 0; i < bytes.size(); i++)
            b->item[i] = (unsigned char)bytes[i];
        push_refed_buffer(b);
    };
}
inline maker undefined() { return [] { push_undefined(); }; }

// A plain object named "obj/thing" (one reference, owned by the fixture).
inline object* test_object() {
    static object* ob = nullptr;
    if (!ob) {
        ob = get_empty_object(0);
        ob->name = strdup("obj/thing");
    }
    return ob;
}
inline maker obj() { return [] { push_object(test_object()); }; }

// Compact text of a value: 3, 0u (undefined), 1.5f, "abc", ({ 1, 2 }),
// ([ k: v ]) with the pairs sorted by their text, b<61 62>, ob:name.
inline std::string show(const svalue* v) {
    char buf[64];
    switch (v->type) {
    case T_NUMBER:
        snprintf(buf, sizeof buf, "%d%s", v->u.number, v->subtype == T_UNDEFINED ? "u" : "");
        return buf;
    case T_REAL:
        snprintf(buf, sizeof buf, "%gf", (double)v->u.real);
        return buf;
    case T_STRING:
        return "\"" + std::string(v->u.string) + "\"";
    case T_ARRAY: {
        std::string s = "({";
        for (int i = 0; i < v->u.arr->size; i++)
            s += std::string(i ? ", " : " ") + show(&v->u.arr->item[i]);
        return s + " })";
    }
    case T_MAPPING: {
        std::vector<std::string> pairs;
        mapping* m = v->u.map;
        for (unsigned b = 0; b <= m->mask; b++)
            for (mapping_node* n = m->table[b]; n; n = n->next)
                pairs.push_back(show(&n->key) + ": " + show(&n->value));
        std::sort(pairs.begin(), pairs.end());
        std::string s = "([";
        for (size_t i = 0; i < pairs.size(); i++)
            s += std::string(i ? ", " : " ") + pairs[i];
        return s + " ])";
    }
    case T_BUFFER: {
        std::string s = "b<";
        for (uint32_t i = 0; i < v->u.buf->size; i++) {
            snprintf(buf, sizeof buf, "%s%02x", i ? " " : "", v->u.buf->item[i]);
            s += buf;
        }
        return s + ">";
    }
    case T_OBJECT:
        return std::string("ob:") + v->u.ob->name;
    case T_INVALID:
        return "invalid";
    default:
        snprintf(buf, sizeof buf, "type%d", v->type);
        return buf;
    }
}

// Runs fn under an error context.  Returns "" when it completes, else the
// error text (with its leading "*"); the stack is cut back either way.
inline std::string caught_error(const std::function<void()>& fn) {
    svalue* saved_sp = sp;
    error_context econ;
    if (!save_context(&econ))
        return "no error context";
    std::string r;
    try {
        fn();
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        while (sp > saved_sp)
            pop_stack();
        r = last_error_message();
    }
    pop_context(&econ);
    return r;
}

// Pushes the operands, runs op and returns the text of the one value it
// leaves, or the error text.  Checks that exactly one value is left.
inline std::string run_op(const std::vector<maker>& operands, const std::function<void()>& op) {
    svalue* base = sp;
    std::string out;
    std::string err = caught_error([&] {
        for (const maker& m : operands)
            m();
        op();
        out = sp == base + 1 ? show(sp) : "stack depth " + std::to_string(sp - base);
    });
    while (sp > base)
        pop_stack();
    return err.empty() ? out : err;
}

}  // namespace opt
