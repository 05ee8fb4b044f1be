// Bad input never crashes the parser: deep nesting, token soup, cut-off
// files.  Each case must end in a compile error.
#include <random>
#include <vector>

#include "grammar_fixture.h"

namespace {

using GrammarRobustness = GrammarTest;

// 100 lines of 100 parentheses nest 10000 deep. None can be reduced before its partner arrives, so
// all of them pile up on the parser stack until its limit ends the parse. The trees are not
// rendered, since dump_tree() recurses as deep as they go.
TEST_F(GrammarRobustness, DeepNestingExhaustsTheParserStack) {
    std::string open, close;
    for (int i = 0; i < 100; i++) {
        open += std::string(100, '(') + "\n";
        close += std::string(100, ')') + "\n";
    }
    std::string src = "int f() { return " + open + "1" + close + "; }\n";
    compile_result r = compile(src, false, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.messages.find("memory exhausted"), std::string::npos) << r.messages;
}

// Cuts start inside f because an earlier one could leave a complete file, such as the class and g
// alone. The bound cut + 2 < size keeps the final brace out of every prefix.
TEST_F(GrammarRobustness, TruncatedFilesAreErrors) {
    const std::string full =
        "class c { int x; }\nint g;\nint f(int a, string *b) {\n  foreach (string s in b) { if (a) continue; }\n"
        "  switch (a) { case 1..2: return 1; default: break; }\n  return sizeof(b) + evaluate((: $1 :), a);\n}\n";
    // Cut inside the function: every prefix is incomplete.
    size_t body = full.find("int f(");
    for (size_t cut = body + 1; cut + 2 < full.size(); cut += 3)
        EXPECT_FALSE(compile(full.substr(0, cut), false).ok) << full.substr(0, cut);
    // The control case: the uncut text compiles, so the failures above come from the cut alone.
    EXPECT_TRUE(compile(full, false).ok) << compile(full, false).messages;
}

TEST_F(GrammarRobustness, TokenSoup) {
    static const char* const pieces[] = {
        "int", "string", "mixed", "*", "f", "x", "(", ")", "{", "}", "[", "]", ";", ",", "=", "+=", "+",
        "-", "?", ":", "::", "->", "..", "...", "({", "})", "([", "])", "(:", ":)", "$1", "$(", "1", "0",
        "\"s\"", "1.5", "if", "else", "while", "for", "foreach", "in", "switch", "case", "default",
        "break", "continue", "return", "class", "new", "catch", "sscanf", "efun", "inherit", "static",
        "varargs", "function", "<", ">=", "==", "!", "~", "&&", "||", "++", "--", "<<", "%", "/",
    };
    // The output of mt19937 is fixed by the standard, and a plain % is used instead of a
    // distribution, whose results may differ between libraries. Every run therefore sees the same
    // programs, and a crash can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; round++) {
        std::string src;
        // Gives 5 to 64 tokens. The space added after each keeps neighbours such as "-" and "-"
        // from merging into "--".
        int n = 5 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; i++) {
            src += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            src += ' ';
        }
        // All rounds share one process, so state left behind by a failed parse would reach the
        // next one.
        compile(src, false);   // must not crash; any outcome is fine
    }
}

TEST_F(GrammarRobustness, MutatedPrograms) {
    // A valid program with tokens dropped, doubled or swapped reaches the
    // semantic actions and error recovery in many states.
    const std::vector<std::string> words = {
        "class", "c", "{", "int", "x", ";", "}", "int", "g", "=", "3", ";",
        "varargs", "mixed", "f", "(", "int", "a", ",", "string", "*", "b", "...", ")", "{",
        "mapping", "m", "=", "([", "1", ":", "2", "])", ";", "class", "c", "k", "=", "new", "(",
        "class", "c", ",", "x", ":", "a", ")", ";",
        "foreach", "(", "string", "s", "in", "b", ")", "{", "if", "(", "a", ")", "continue", ";",
        "else", "break", ";", "}", "switch", "(", "a", ")", "{", "case", "1", "..", "2", ":",
        "return", "k", "->", "x", ";", "case", "\"z\"", ":", "default", ":", "break", ";", "}",
        "while", "(", "a", "--", ")", "g", "+=", "a", "[", "0", "..", "<", "1", "]", ";",
        "return", "(", ":", "$1", "+", "$(", "a", ")", ":", ")", ";", "}",
        "int", "h", "(", ")", "{", "return", "catch", "(", "f", "(", "1", ")", ")", "?", "1",
        ":", "function", "(", "int", "q", ")", "{", "return", "q", ";", "}", ";", "}",
    };
    std::mt19937 rng(4242);
    for (int round = 0; round < 400; round++) {
        std::vector<std::string> w = words;
        // One to four edits, so the list cannot run empty and the modulo below never divides by
        // zero.
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; e++) {
            size_t i = rng() % w.size();
            switch (rng() % 3) {
            case 0: w.erase(w.begin() + static_cast<long>(i)); break;
            // The inserted word is an element of w itself, which vector::insert() has to allow for
            // even while it moves the elements.
            case 1: w.insert(w.begin() + static_cast<long>(i), w[rng() % w.size()]); break;
            // Both indices may be equal, which leaves the program as it was. An edited program can
            // thus still be valid, and no outcome is asserted.
            default: std::swap(w[i], w[rng() % w.size()]); break;
            }
        }
        std::string src;
        for (auto& x : w) src += x + " ";
        compile(src, false);
    }
}

}  // namespace

namespace {

TEST_F(GrammarRobustness, LongBlocksAndLongLists) {
    // Statement lists are right-recursive: every statement of a block is on
    // the parser stack until the block ends.
    std::string src = "int f() { int x;\n";
    // The count has to stay within the parser's stack limit, because here the block must compile.
    for (int i = 0; i < 1900; i++)
        src += "x += " + std::to_string(i % 100) + ";\n";
    src += "return x; }\n";
    compile_result r = compile(src, false, false);
    EXPECT_EQ(r.messages, "");
    EXPECT_TRUE(r.ok);
    // Deep expression trees: below the parser's limit they compile, beyond
    // it the parse ends in "memory exhausted".
    for (int depth : {400, 2000}) {
        src = "int f(int x) { return ";
        for (int i = 0; i < depth; i++)
            src += "-(x +\n";
        src += "1";
        // Closes 100 levels per line, so a depth must be a multiple of 100 to balance: 4 lines for
        // 400, 20 for 2000.
        for (int i = 0; i < depth / 100; i++)
            src += std::string(100, ')') + "\n";
        src += "; }\n";
        r = compile(src, false, false);
        if (depth == 400)
            EXPECT_TRUE(r.ok) << r.messages;
        else
            EXPECT_NE(r.messages.find("memory exhausted"), std::string::npos) << r.messages;
    }
    src = "mixed f() { return ({ ";
    // The last element is followed by a comma too, which the grammar accepts. 3000 elements pass
    // although 2000 nested expressions do not, so length does not cost what depth does.
    for (int i = 0; i < 3000; i++)
        src += std::to_string(i) + ",\n";
    src += "}); }\n";
    r = compile(src, false, false);
    EXPECT_EQ(r.messages, "");
    EXPECT_TRUE(r.ok);
}

}  // namespace
