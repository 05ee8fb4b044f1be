// The grammar: statement and expression trees, declarations at the top
// level, and error recovery.
#include "grammar_fixture.h"

namespace {

TEST_F(GrammarTest, SmokeCompile) {
    compile_result r = compile("int f(int a) { return a + 1; }\n");
    EXPECT_EQ(r.messages, "");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.functions, "(function f 1 (return (+ (local 0) 1)))");
}

}  // namespace
