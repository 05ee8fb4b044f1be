// Test support for saved objects: a scratch directory as the mudlib root,
// LPC objects compiled from source text written into it, calls under an
// error context and the operator's log captured.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/world_interface.h"
#include "compiler/ident.h"
#include "values/program.h"
#include "base/debug_log.h"
#include "base/limits.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/simulate.h"

// Compiles LPC source text into live objects inside a temporary directory that is the working
// directory while a test runs. load() writes the source, compiles it, loads missing inherits and
// retries, then records the object in the shared list that find_loaded() searches on the
// compiler's behalf. guarded() turns an LPC unwind into returned text, and loading, cloning and
// calling all go through it. SetUp replaces process-wide globals and TearDown puts them back, so a
// derived fixture that overrides either must call it.
struct SaveObjectFixture : ::testing::Test {
    struct loaded {
        std::string name;
        object* ob;
    };
    // Static because find_loaded() has no fixture instance to work on. The list exists only
    // between SetUp and TearDown.
    static inline std::vector<loaded>* objects = nullptr;

    std::string old_cwd;
    std::string dir;
    FILE* saved_log = nullptr;
    FILE* log = nullptr;
    int saved_max_string = 0;

    static object* find_loaded(const char* name) {
        for (const loaded& l : *objects)
            if (l.name == name) return l.ob;
        return nullptr;
    }

    static void SetUpTestSuite() {
        // The checks skip tables that an earlier suite in the same process has already built.
        if (!base_table) init_strings(4096);
        if (!ident_hash_table[0]) init_identifiers();
        if (max_cost <= 0) max_cost = 1000000;
    }

    void SetUp() override {
        objects = new std::vector<loaded>;
        find_loaded_object_hook = find_loaded;
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf) ? buf : "/";
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char tmpl[] = "/tmp/save_object_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        saved_log = debug_message_fp;
        log = std::tmpfile();
        debug_message_fp = log;
        saved_max_string = max_string_length;
        max_string_length = 200000;
        reset_machine(1);
    }

    void TearDown() override {
        // Newest first: load() records parents before the objects that inherit them, and clones
        // come after their originals.
        for (auto it = objects->rbegin(); it != objects->rend(); ++it) {
            for (int i = 0; i < it->ob->prog->num_vars_total; i++) {
                free_svalue(&it->ob->variables[i]);
                // Leaves no slot pointing at a value that was just released, before the object
                // itself is taken down.
                it->ob->variables[i] = const0u;
            }
            destruct_object(it->ob);
            free_object(it->ob, "save_object_test");
        }
        delete objects;
        objects = nullptr;
        find_loaded_object_hook = nullptr;
        debug_message_fp = saved_log;
        std::fclose(log);
        max_string_length = saved_max_string;
        EXPECT_EQ(chdir(old_cwd.c_str()), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // Runs f under an error context; returns "" or the error text.
    template <typename F>
    std::string guarded(F f) {
        error_context econ;
        // No context was entered here, so there is nothing to pop; the non-empty text makes
        // callers that compare with "" fail.
        if (!save_context(&econ)) return "*no room for an error context";
        std::string err;
        try {
            // Each call starts with a full evaluation budget, whatever earlier calls used up.
            set_eval(max_cost);
            f();
        } catch (const lpc_unwind&) {
            restore_context(&econ);
            err = last_error_message();
        }
        // Runs after success and after an unwind alike, so every saved context is popped exactly
        // once.
        pop_context(&econ);
        return err;
    }

    static void write_file(const std::string& name, const std::string& text) {
        std::ofstream out(name, std::ios::binary);
        out << text;
    }

    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

    // What the operator's log received so far.
    std::string log_text() {
        std::fflush(log);
        // Reading from the start returns the whole log each time, and reading on to end of file
        // leaves the stream ready for further appended writes.
        std::rewind(log);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) s.append(buf, n);
        return s;
    }

    // Writes `name`.c with the source and loads it (its inherits first,
    // which must have been loaded or written already).
    object* load(const std::string& name, const std::string& source = "") {
        // An object already loaded under this name wins, and the source argument is then ignored.
        if (object* ob = find_loaded(name.c_str())) return ob;
        if (!source.empty()) write_file(name + ".c", source);
        // Each pass either finishes or loads one missing parent and compiles again from the start.
        // Seven unloaded direct parents still fit, with the eighth pass compiling the file.
        for (int attempt = 0; attempt < 8; attempt++) {
            int fd = open((name + ".c").c_str(), O_RDONLY);
            if (fd < 0) return nullptr;
            program* prog = nullptr;
            std::fflush(stderr);
            std::string err = guarded([&] { prog = compile_file(fd, (name + ".c").c_str()); });
            close(fd);
            EXPECT_EQ(err, "");
            if (prog) {
                object* ob = get_empty_object(prog->num_vars_total);
                ob->prog = prog;
                ob->name = strdup(name.c_str());
                // Recorded before its initialisation runs, so TearDown releases the object even
                // when that fails.
                objects->push_back({name, ob});
                EXPECT_EQ(guarded([&] { call___INIT(ob); }), "");
                return ob;
            }
            // No program and no inherit request means the source itself failed to compile.
            if (!inherit_file) {
                ADD_FAILURE() << name << ".c does not compile";
                return nullptr;
            }
            std::string parent = inherit_file;
            std::free(inherit_file);
            // Cleared before the next compile, or an ordinary failure there would look like
            // another missing parent.
            inherit_file = nullptr;
            // Brings the name to the form used in the list: "/std/base.c" becomes "std/base.c"
            // without its suffix, that is "std/base".
            if (parent.size() > 2 && parent.compare(parent.size() - 2, 2, ".c") == 0)
                parent.resize(parent.size() - 2);
            if (!parent.empty() && parent[0] == '/') parent.erase(0, 1);
            // No source is passed, so the parent's file must already be on disk; otherwise the
            // failure travels up to the first caller.
            if (!load(parent)) return nullptr;
        }
        return nullptr;
    }

    // A second object of the same program (a clone named name#n).
    object* clone_of(object* ob, int n) {
        object* c = get_empty_object(ob->prog->num_vars_total);
        c->prog = ob->prog;
        // Original and clone share one program, so the clone counts as another holder of it.
        reference_prog(c->prog, "clone");
        c->flags |= O_CLONE;
        c->name = strdup((std::string(ob->name) + "#" + std::to_string(n)).c_str());
        objects->push_back({c->name, c});
        EXPECT_EQ(guarded([&] { call___INIT(c); }), "");
        return c;
    }

    // Calls fn in ob with no arguments; "" or the error text.
    std::string call(object* ob, const char* fn) {
        // Only the error text comes back; the function's return value is dropped.
        return guarded([&] { apply(fn, ob, 0, ORIGIN_DRIVER); });
    }
};
