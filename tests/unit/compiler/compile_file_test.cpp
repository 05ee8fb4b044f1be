// The compilation driver's state across compilations, and its string table.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/error.h"

namespace {

struct CodegenDriver : ::testing::Test {
    void SetUp() override {
        if (!base_table)
            init_strings(1024);
    }
};

std::string compile_error_of(const char* path) {
    try {
        if (program* p = compile_file(-1, path))
            free_prog(p);
    } catch (const lpc_unwind&) {
        return last_error_message();
    }
    return "";
}

TEST_F(CodegenDriver, ErrorDuringCompilationReleasesItsState) {
    // Any LPC error raised while compiling (here from the hook, as a master
    // apply could) must leave the driver able to compile again.
    compile_test_hook = [] { error("boom\n"); };
    EXPECT_EQ(compile_error_of("a.c"), "*boom\n");
    EXPECT_FALSE(compilation_in_progress());
    EXPECT_EQ(compile_error_of("a.c"), "*boom\n");
    EXPECT_EQ(mem_block[A_PROGRAM].block, nullptr);
    compile_test_hook = nullptr;
}

TEST_F(CodegenDriver, CompilationIsNotReentrant) {
    static std::string inner;
    compile_test_hook = [] { inner = compile_error_of("b.c"); };
    compile_error_of("a.c");
    EXPECT_EQ(inner, "*Object cannot be loaded during compilation.\n");
    EXPECT_FALSE(compilation_in_progress());
    compile_test_hook = nullptr;
}

TEST_F(CodegenDriver, StringTableSharesAndReusesSlots) {
    init_areas();
    reset_prog_strings();
    int a = store_prog_string("alpha");
    int b = store_prog_string("beta");
    int c = store_prog_string("gamma");
    EXPECT_EQ(store_prog_string("alpha"), a);   // a second use, same index
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    free_prog_string(b);
    EXPECT_EQ(prog_string(b), nullptr);
    EXPECT_EQ(store_prog_string("delta"), b);   // lowest free slot reused
    free_prog_string(c);                        // the last slot is dropped
    EXPECT_EQ(area_count<char*>(A_STRINGS), 2);
    free_prog_string(a);
    EXPECT_STREQ(prog_string(a), "alpha");      // one use left
    free_prog_string(a);
    EXPECT_EQ(prog_string(a), nullptr);
    num_parse_error = 0;
    free_prog_string(7);
    EXPECT_EQ(num_parse_error, 1);
    num_parse_error = 0;
    free_prog_string(b);
    // Past 32767 entries the chains still find every string.
    for (int i = 0; i < 40000; i++)
        store_prog_string(("s" + std::to_string(i)).c_str());
    int n = area_count<char*>(A_STRINGS);
    EXPECT_EQ(store_prog_string("s39999"), n - 1);
    EXPECT_EQ(area_count<char*>(A_STRINGS), n);
    for (int i = 0; i < n; i++)
        if (prog_string(i))
            free_string(prog_string(i));
    free_areas();
}

}  // namespace
