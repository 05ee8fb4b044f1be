// Test support for the interpreter: programs assembled by hand, objects
// made from them, and running code under a top-level error context.
//
// A test declares its functions (name, arguments, locals, flags) and gives
// each a routine that emits its bytecode; the builder shares the names,
// sorts the function table by name text as the loader expects, then
// emits every body with the final function indexes known.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "values/program.h"
#include "base/limits.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "vm/opcodes.h"
#include "values/object.h"

// Bytecode being written, with forward and backward offsets.
struct code_buf {
    std::vector<uint8_t> b;
    size_t here() const { return b.size(); }
    code_buf& op(int o) { b.push_back(static_cast<uint8_t>(o)); return *this; }
    code_buf& u8(int v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
    code_buf& u16(int v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    code_buf& i32(int32_t v) {
        for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // A forward offset to be patched by land().
    size_t fwd() { size_t at = here(); u16(0); return at; }
    void land(size_t at) { write_u16(&b[at], static_cast<uint16_t>(here() - at)); }
    // A backward offset to `target`.
    code_buf& back(size_t target) { return u16(static_cast<int>(here() - target)); }
    code_buf& number(int32_t v) { return op(OP_NUMBER).i32(v); }
};

// Everything the tests build, released after each test.
inline std::vector<object*>& test_objects() {
    static std::vector<object*> v;
    return v;
}
inline std::vector<program*>& test_programs() {
    static std::vector<program*> v;
    return v;
}

struct test_program;
using body_fn = std::function<void(code_buf&, test_program&)>;

struct test_function {
    std::string name;
    int num_args;
    int num_locals;
    uint16_t flags;
    body_fn body;
    char* shared = nullptr;
};

// Builds one program record.  With `parent` set the program inherits it
// (one inherit at function offset 0 and variable offset 0).
struct test_program {
    std::string file = "test/prog.c";
    std::vector<test_function> funcs;
    std::vector<std::string> strings;
    int own_vars = 0;
    program* parent = nullptr;
    program* prog = nullptr;
    // Source lines of functions: each function's code is one line record.
    std::vector<std::pair<std::string, int>> lines;
    std::vector<char*> sorted;   // shared names in table order

    test_program& fn(const std::string& name, int args, int locals, body_fn body,
                     uint16_t flags = DECL_VISIBLE) {
        funcs.push_back({name, args, locals, flags, std::move(body)});
        return *this;
    }
    int str(const std::string& s) {
        for (size_t i = 0; i < strings.size(); i++)
            if (strings[i] == s) return static_cast<int>(i);
        strings.push_back(s);
        return static_cast<int>(strings.size() - 1);
    }
    int inherited_count() const { return parent ? static_cast<int>(num_function_indexes(parent)) : 0; }
    // The function index of an own function (valid inside bodies).
    int index(const std::string& name) const {
        for (size_t i = 0; i < sorted.size(); i++)
            if (name == sorted[i]) return inherited_count() + static_cast<int>(i);
        ADD_FAILURE() << "no function " << name;
        return 0;
    }

    program* build() {
        for (auto& f : funcs) f.shared = make_shared_string(f.name.c_str());
        std::vector<test_function*> order;
        for (auto& f : funcs) order.push_back(&f);
        std::stable_sort(order.begin(), order.end(), [](test_function* a, test_function* b) {
            bool ha = a->name[0] == '#', hb = b->name[0] == '#';
            if (ha != hb) return hb;
            if (ha) return false;
            return a->name < b->name;
        });
        for (auto* f : order) sorted.push_back(f->shared);
        // Bodies are emitted after the order is known; strings may grow.
        code_buf code;
        std::vector<uint16_t> addr;
        for (auto* f : order) {
            addr.push_back(static_cast<uint16_t>(code.here()));
            f->body(code, *this);
        }
        program_sizes s;
        s.code_size = static_cast<uint32_t>(code.here());
        s.num_own_functions = static_cast<uint32_t>(order.size());
        s.inherited_function_count = static_cast<uint32_t>(inherited_count());
        s.num_strings = static_cast<uint32_t>(strings.size());
        s.num_own_vars = static_cast<uint32_t>(own_vars);
        s.num_inherits = parent ? 1 : 0;
        prog = allocate_program_block(s);
        EXPECT_NE(prog, nullptr);
        test_programs().push_back(prog);
        prog->file_name = make_shared_string(file.c_str());
        std::memcpy(prog->code, code.b.data(), code.b.size());
        prog->code_size = static_cast<uint16_t>(code.here());
        for (size_t i = 0; i < order.size(); i++) {
            function_entry& e = prog->functions[i];
            e.name = order[i]->shared;
            e.num_args = static_cast<uint8_t>(order[i]->num_args);
            e.num_locals = static_cast<uint8_t>(order[i]->num_locals);
            e.address = addr[i];
            prog->func_flags[inherited_count() + i] = order[i]->flags;
        }
        for (int i = 0; i < inherited_count(); i++)
            prog->func_flags[i] = FUNC_INHERITED | (parent->func_flags[i] & DECL_ACCESS);
        for (size_t i = 0; i < strings.size(); i++) prog->strings[i] = make_shared_string(strings[i].c_str());
        prog->num_vars_total = static_cast<uint16_t>(own_vars + (parent ? parent->num_vars_total : 0));
        if (parent) {
            reference_prog(parent, "inheritance");
            prog->inherits[0] = {parent, 0, 0, 0, 0};
        }
        if (!lines.empty()) add_line_table(order, addr, code.here());
        return prog;
    }

    // One segment of 1000 lines from the program's own file, then one
    // 3-byte record per function in address order.
    void add_line_table(const std::vector<test_function*>& order, const std::vector<uint16_t>& addr,
                        size_t code_size) {
        std::vector<uint8_t> recs;
        for (size_t i = 0; i < order.size(); i++) {
            size_t end = i + 1 < order.size() ? addr[i + 1] : code_size;
            int line = 0;
            for (auto& l : lines)
                if (l.first == order[i]->name) line = l.second;
            for (size_t left = end - addr[i]; left > 0;) {
                size_t n = left > 255 ? 255 : left;
                recs.push_back(static_cast<uint8_t>(n));
                recs.push_back(static_cast<uint8_t>(line));
                recs.push_back(static_cast<uint8_t>(line >> 8));
                left -= n;
            }
        }
        size_t total = 8 + recs.size();
        uint16_t* block = static_cast<uint16_t*>(calloc(1, total + 2));
        block[0] = static_cast<uint16_t>(total);
        block[1] = 4;              // records start at 16-bit word 4
        block[2] = 1000;           // segment: 1000 lines
        block[3] = 0;              // of no recorded file: the program's own
        std::memcpy(block + 4, recs.data(), recs.size());
        prog->file_table = block;
        prog->line_table = reinterpret_cast<uint8_t*>(block + 4);
    }
};

// A new object of the program, with its own reference to the program.
inline object* make_test_object(program* prog, const char* name) {
    object* ob = get_empty_object(prog->num_vars_total);
    ob->name = strdup(name);
    ob->prog = prog;
    reference_prog(prog, "test object");
    test_objects().push_back(ob);
    return ob;
}

// Runs f at the top level.  Returns "" when it completes, else the error
// message (with its "*").
template <class F>
std::string caught_error(F f) {
    error_context econ;
    if (!save_context(&econ)) return "no context";
    try {
        f();
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        pop_context(&econ);
        return last_error_message();
    }
    pop_context(&econ);
    return "";
}

// A clean machine for each test: empty stacks, a large budget, a current
// object (the driver's view of whoever calls in).
class InterpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!htable_size) init_strings(1024);
    }
    void SetUp() override {
        reset_machine(1);
        set_eval(10000000);
        current_object = nullptr;
        current_prog = nullptr;
        previous_ob = nullptr;
        too_deep_error = max_eval_error = 0;
        num_error = num_mudlib_error = 0;
        base_sp = sp;
    }
    void TearDown() override {
        EXPECT_EQ(sp, base_sp) << "value stack left unbalanced";
        EXPECT_EQ(csp, control_stack_empty) << "control stack left unbalanced";
        EXPECT_EQ(current_error_context, nullptr);
        reset_machine(0);
        clear_apply_cache();
        free_svalue(&apply_ret_value);
        apply_ret_value = const0;
        free_svalue(&catch_value);
        catch_value = const0;
        for (object* ob : test_objects()) {
            ob->flags |= O_DESTRUCTED;
            for (int i = 0; i < ob->prog->num_vars_total; i++) {
                free_svalue(&ob->variables[i]);
                ob->variables[i] = const0u;
            }
        }
        for (object* ob : test_objects()) free_object(ob, "test");
        test_objects().clear();
        for (program* p : test_programs()) free_prog(p);
        test_programs().clear();
    }
    // Applies fname in ob as the driver; returns the error text or "".
    std::string call(object* ob, const char* fname, std::vector<int> args = {}) {
        return caught_error([&] {
            for (int a : args) push_number(a);
            result = apply(fname, ob, static_cast<int>(args.size()), ORIGIN_DRIVER);
        });
    }
    int result_number() const {
        EXPECT_NE(result, nullptr);
        if (!result) return -99999;
        EXPECT_EQ(result->type, T_NUMBER);
        return result->u.number;
    }
    svalue* result = nullptr;
    svalue* base_sp = nullptr;
};
