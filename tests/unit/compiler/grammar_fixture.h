// Test fixture for the grammar and the declaration code: compiles source
// text as the file test.c inside a scratch directory, collects the compile
// errors and warnings, and renders the syntax trees as s-expressions.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "compiler/ident.h"
#include "compiler/lex.h"
#include "compiler/preprocess.h"
#include "values/program.h"
#include "compiler/trees.h"
#include "base/rc.h"
#include "vm/efun_table.h"
#include "values/stralloc.h"
#include "vm/error.h"
#include "vm/opcodes.h"

// Renders a tree: one s-expression per node, operands in generation order.
inline std::string dump_tree(const tree_node* n);

// The list node is only a head: elements start at its r and are linked through r, with the value
// in v. A null list and an empty one both give "[]", and a spread element is followed by "...", as
// in "[1 2...]".
inline std::string dump_list(const tree_node* list) {
    std::string s = "[";
    if (list) {
        bool first = true;
        for (const tree_node* e = list->r.expr; e; e = e->r.expr) {
            if (!first) s += ' ';
            first = false;
            s += dump_tree(e->v.expr);
            if (e->type & LIST_ELEMENT_SPREAD) s += "...";
        }
    }
    return s + "]";
}

inline std::string op_name(int op) {
    return query_instr_name(op);
}

// Works by recursion, so its stack use grows with the depth of the tree. A missing operand is
// shown as "-", which keeps the position of the others readable. Names and strings are looked up
// in the compiler's tables, so it must run while the compilation is still in progress.
inline std::string dump_tree(const tree_node* n) {
    if (!n) return "-";
    std::string k;
    switch (n->kind) {
    case NODE_RETURN: return "(return " + dump_tree(n->r.expr) + ")";
    case NODE_SEQUENCE: return "(seq " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
    case NODE_OPCODE: return op_name(n->v.number);
    case NODE_OPCODE_BYTE: return "(" + op_name(n->v.number) + " " + std::to_string(n->l.number) + ")";
    case NODE_LOOP_TEST:
        return "(" + op_name(n->v.number) + " " + std::to_string(n->l.number) + " " + std::to_string(n->r.number) + ")";
    case NODE_UNARY: return "(" + op_name(n->v.number) + " " + dump_tree(n->r.expr) + ")";
    case NODE_UNARY_BYTE:
        return "(" + op_name(n->v.number) + " " + std::to_string(n->l.number) + " " + dump_tree(n->r.expr) + ")";
    case NODE_BINARY:
        return "(" + op_name(n->v.number) + " " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
    case NODE_BINARY_COUNT:
        // The count is kept in the node's type field and printed after the opcode name with a "#".
        return "(" + op_name(n->v.number) + "#" + std::to_string(n->type) + " " + dump_tree(n->l.expr) + " " +
               dump_tree(n->r.expr) + ")";
    case NODE_TERNARY:
    case NODE_TERNARY_COUNT: {
        // A node has room for only two operands besides v, so the opcode and the last two operands
        // of a ternary are in a second node hung from r. The count, if there is one, is in that
        // node's type field.
        const tree_node* r = n->r.expr;
        std::string cnt = n->kind == NODE_TERNARY_COUNT ? "#" + std::to_string(r->type) : "";
        return "(" + op_name(r->v.number) + cnt + " " + dump_tree(n->l.expr) + " " + dump_tree(r->l.expr) + " " +
               dump_tree(r->r.expr) + ")";
    }
    case NODE_JUMP: return n->v.number == 0 ? "break" : n->v.number == 1 ? "continue" : "switch-break";
    case NODE_LOOP:
        k = n->type == 0 ? "do" : n->type == 1 ? "while" : "foreach-loop";
        return "(" + k + " " + dump_tree(n->v.expr) + " " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
    case NODE_AGGREGATE:
        return "(" + op_name(n->v.number) + " " + std::to_string(n->l.number) + " " + dump_list(n->r.expr) + ")";
    case NODE_CALL:
        return "(" + op_name(n->v.number) + " " + std::to_string(n->l.number) + " " + dump_list(n->r.expr) + ")";
    case NODE_INHERITED_CALL:
        return "(call_inherited " + std::to_string(n->l.number) + " " + dump_list(n->r.expr) + ")";
    case NODE_AND_OR: return "(" + op_name(n->v.number) + " " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
    case NODE_AND_OR_CHAIN:
        return "(chain" + op_name(n->v.number) + " " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
    case NODE_FOREACH_HEADER:
        return "(foreach " + dump_tree(n->v.expr) + " " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
    case NODE_LVALUE_LIST: {
        std::string s = "(lvalues " + dump_tree(n->l.expr) + " [";
        // Unlike an expression list, this chain has no head node: n->r.expr is already the first
        // element.
        for (const tree_node* e = n->r.expr; e; e = e->r.expr)
            s += dump_tree(e->v.expr) + (e->r.expr ? " " : "");
        return s + "])";
    }
    // The switch kinds only choose a name here and leave through the shared return at the end,
    // which prints the switched value and the body.
    case NODE_SWITCH_RANGES: k = "switch-ranges"; break;
    case NODE_SWITCH_STRINGS: k = "switch-strings"; break;
    case NODE_SWITCH_DIRECT: k = "switch-direct"; break;
    case NODE_SWITCH_NUMBERS: k = "switch-numbers"; break;
    case NODE_CASE_NUMBER:
        // The upper bound of a range is in a second case node hung from v, so 1 to 5 prints as
        // "(case 1..5)".
        if (n->v.expr) return "(case " + std::to_string(n->r.number) + ".." + std::to_string(n->v.expr->r.number) + ")";
        return "(case " + std::to_string(n->r.number) + ")";
    case NODE_CASE_STRING: return std::string("(case \"") + prog_string(n->r.number) + "\")";
    case NODE_DEFAULT: return "default";
    case NODE_IF: return "(if " + dump_tree(n->v.expr) + " " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
    // Parameters are counted from 0 in the tree but from 1 in the source, so number 0 prints as
    // "$1".
    case NODE_PARAMETER: return "$" + std::to_string(n->v.number + 1);
    case NODE_PARAMETER_LVALUE: return "(lvalue $" + std::to_string(n->v.number + 1) + ")";
    case NODE_EFUN_CALL: {
        // The flag shares a number with the opcode and must be masked off before the name is
        // looked up. It is shown as "+0".
        std::string s = "(efun " + op_name(n->v.number & ~EFUN_PUSHES_ZERO);
        if (n->v.number & EFUN_PUSHES_ZERO) s += "+0";
        return s + " " + dump_list(n->r.expr) + ")";
    }
    case NODE_ANON_FUNCTION:
        return "(anon " + std::to_string(n->v.number) + " " + std::to_string(n->l.number) + " " + dump_tree(n->r.expr) + ")";
    case NODE_REAL: {
        char buf[32];
        // The "r" keeps reals apart from integers: 1.0 would otherwise print as "1", just like the
        // number 1.
        std::snprintf(buf, sizeof buf, "%g", n->v.real);
        return std::string("r") + buf;
    }
    case NODE_NUMBER: return std::to_string(n->v.number);
    case NODE_STRING: return std::string("\"") + prog_string(n->v.number) + "\"";
    case NODE_FUNCTION_POINTER:
        // The number is printed undivided, so kind 5 with one bound value in the next byte appears
        // as 261.
        return "(fp " + std::to_string(n->v.number) + " " + dump_tree(n->l.expr) + " " + dump_list(n->r.expr) + ")";
    case NODE_CATCH: return "(catch " + dump_tree(n->r.expr) + ")";
    case NODE_TIME_EXPRESSION: return "(time " + dump_tree(n->r.expr) + ")";
    case NODE_FUNCTION:
        return "(function " + std::string(def_function_entry(function_def_at(n->v.number))->name) + " " +
               std::to_string(n->l.number) + " " + dump_tree(n->r.expr) + ")";
    default: return "?" + std::to_string(n->kind);
    }
    std::string cases;
    for (const tree_node* c = n->v.expr; c; c = c->l.expr) cases += " " + dump_tree(c);
    return "(" + k + " " + dump_tree(n->l.expr) + " " + dump_tree(n->r.expr) + ")";
}

// Both rendered trees stay empty when rendering is switched off or the compilation never reaches
// the end of the parse.
struct compile_result {
    bool ok = false;           // a program was made
    std::string messages;      // everything reported, one line each
    std::string functions;     // rendered comp_trees[0] at the end of the parse
    std::string inits;         // rendered comp_trees[1]
};

// Every test runs in its own scratch directory, which becomes the current directory of the whole
// process. Tests based on this class can therefore not run side by side in threads of one process.
class GrammarTest : public ::testing::Test {
protected:
    std::filesystem::path old_cwd;
    std::filesystem::path root;
    char* saved_global_include = nullptr;
    // The parse hook is a lambda without captures, so it finds the result to fill in through this
    // pointer. It is set only while compile() runs, and compile() must not be nested.
    static inline compile_result* current = nullptr;

    void SetUp() override {
        if (!base_table)
            init_strings(1024);
        init_identifiers();
        saved_global_include = config_str[CFG_GLOBAL_INCLUDE_FILE];
        // With no global include file the compiler sees just the text the test supplies. The
        // configured value is put back in TearDown().
        config_str[CFG_GLOBAL_INCLUDE_FILE] = nullptr;
        old_cwd = std::filesystem::current_path();
        // This must be a writable array, because mkdtemp() replaces the XXXXXX in place with the
        // name it chose.
        char tmpl[] = "/tmp/grammar_test_XXXXXX";
        root = mkdtemp(tmpl);
        std::filesystem::current_path(root);
    }

    void TearDown() override {
        grammar_parse_hook = nullptr;
        // The process has to leave the scratch directory before that is deleted, or later tests
        // would start in a directory that no longer exists.
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(root);
        config_str[CFG_GLOBAL_INCLUDE_FILE] = saved_global_include;
    }

    void write_file(const std::string& name, const std::string& text) {
        std::filesystem::path p = root / name;
        // The name may contain subdirectories, which are created as needed.
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be opened for compiling right away.
        std::ofstream(p, std::ios::binary) << text;
    }

    // Compiles `src` as test.c; warnings are reported (the warnings pragma
    // is switched on first).  Error-context texts are cut off.
    // With dump false the trees are not rendered (for very deep trees).
    compile_result compile(const std::string& src, bool warnings = true, bool dump = true) {
        write_file("test.c", (warnings ? "#pragma warnings\n" : "") + src);
        compile_result r;
        current = &r;
        if (dump) {
            // The trees are turned into text from inside the compilation, at the end of the parse,
            // so that nothing here holds on to nodes after compile_file() returns.
            grammar_parse_hook = [] {
                current->functions = dump_tree(comp_trees[TREE_MAIN]);
                current->inits = dump_tree(comp_trees[TREE_INIT]);
            };
        }
        int fd = ::open("test.c", O_RDONLY);
        EXPECT_GE(fd, 0);
        testing::internal::CaptureStderr();
        program* prog = nullptr;
        // An LPC error must not escape from here: the captured stderr still has to be collected,
        // the file closed and the hook cleared. After such an error prog is still null, so ok
        // becomes false, and the error text comes first in the messages.
        try {
            prog = compile_file(fd, "test.c");
        } catch (const lpc_unwind&) {
            r.messages += std::string("LPC error: ") + last_error_message() + "\n";
        }
        std::string err = testing::internal::GetCapturedStderr();
        ::close(fd);
        grammar_parse_hook = nullptr;
        current = nullptr;
        r.ok = prog != nullptr;
        if (prog)
            free_prog(prog);
        // Keep "/test.c line N: message" and drop the error context after it.
        size_t pos = 0;
        while (pos < err.size()) {
            size_t nl = err.find('\n', pos);
            // A last line without a newline is taken up to the end of the text, and pos then lies
            // past the end, which stops the loop.
            if (nl == std::string::npos) nl = err.size();
            std::string line = err.substr(pos, nl - pos);
            pos = nl + 1;
            // A line starting with "    Expected" carries on the message before it, so it is kept
            // only once some message has been kept.
            bool continuation = !r.messages.empty() && line.rfind("    Expected", 0) == 0;
            if (line.rfind("/test.c line ", 0) != 0 && !continuation)
                continue;
            // The marks are tried in this order and only the first one found is used. The search
            // runs from the end, so when a mark occurs twice, the text up to the last one is kept.
            for (const char* cut : {" before ", " around ", " at the end of the file"}) {
                size_t c = line.rfind(cut);
                if (c != std::string::npos) {
                    line.erase(c);
                    break;
                }
            }
            r.messages += line + "\n";
        }
        return r;
    }

    // The body of the one function of `src`, which must compile without
    // errors (warnings are not asked for).
    std::string body_of(const std::string& src) {
        compile_result r = compile(src, false);
        // EXPECT is used because an ASSERT cannot leave a function that returns a value. The
        // source is added to the failure text, since one test may check many snippets.
        EXPECT_EQ(r.messages, "") << src;
        return r.functions;
    }
};
