// Compiles LPC text for the tests of saved binaries and the disassembler,
// with a table of "loaded" objects that inherit statements find.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/world_interface.h"
#include "compiler/ident.h"
#include "values/object.h"
#include "values/program.h"
#include "values/stralloc.h"

struct CompiledPrograms : ::testing::Test {
    static void SetUpTestSuite() {
        if (!base_table) init_strings(4096);
        if (!ident_hash_table[0]) init_identifiers();
    }

    std::vector<program*> owned;     // one reference each, released at the end
    std::vector<object*> objects;    // stand-ins for loaded objects

    void TearDown() override {
        find_loaded_object_hook = nullptr;
        loaded_objects().clear();
        for (object* ob : objects) {
            std::free(ob->name);
            std::free(ob);
        }
        for (program* p : owned) free_prog(p);
    }

    static std::vector<object*>& loaded_objects() {
        static std::vector<object*> v;
        return v;
    }
    static object* find_loaded(const char* name) {
        for (object* ob : loaded_objects())
            if (std::strcmp(ob->name, name) == 0) return ob;
        return nullptr;
    }

    // Compiles the text as the file `path`; null after a compile error.
    program* compile(const char* text, const char* path) {
        char tmp[] = "/tmp/compiled_src_XXXXXX";
        int fd = mkstemp(tmp);
        size_t n = std::strlen(text);
        EXPECT_EQ(write(fd, text, n), static_cast<ssize_t>(n));
        lseek(fd, 0, SEEK_SET);
        find_loaded_object_hook = find_loaded;
        program* p = compile_file(fd, path);
        close(fd);
        unlink(tmp);
        if (p) owned.push_back(p);
        return p;
    }

    // Makes prog the program of a loaded object named after its file.
    void load(program* prog) {
        auto* ob = static_cast<object*>(std::calloc(1, sizeof(object)));
        std::string name = prog->file_name;
        ob->name = strdup(name.substr(0, name.size() - 2).c_str());
        ob->prog = prog;
        objects.push_back(ob);
        loaded_objects().push_back(ob);
    }
};

// What a writer that takes a FILE* wrote, as a string.
template <typename Write>
std::string captured(Write write) {
    char* text = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&text, &len);
    write(f);
    std::fclose(f);
    std::string out(text, len);
    std::free(text);
    return out;
}
