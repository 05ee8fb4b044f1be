// Whole compilations of small programs: the instruction sequences of their
// functions, the function table and the compile errors of the driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/world_interface.h"
#include "values/object.h"
#include "compiler/ident.h"
#include "compiler/lex.h"
#include "values/program.h"
#include "vm/efun_table.h"
#include "values/stralloc.h"
#include "vm/opcodes.h"

namespace {

using bytes = std::vector<int>;

// Fixture for tests that feed LPC text through compile() and then inspect what came out. A
// successful compilation leaves its program in prog and a failed one leaves null there, with the
// compiler's stderr output in messages either way. Tests then compare the instruction bytes from
// code_of(), or read the function table, line records and reference counts directly. The fixture
// owns prog: the next compile() releases it, and so does TearDown(). A test that wants to keep a
// program must take the pointer and set prog to null.
struct CodegenSource : ::testing::Test {
    program* prog = nullptr;
    std::string messages;

    static void SetUpTestSuite() {
        // Both tables belong to the whole process, so they are filled only if no earlier suite in
        // the same test binary has done it.
        if (!base_table)
            init_strings(4096);
        if (!ident_hash_table[0])
            init_identifiers();
    }
    void TearDown() override {
        if (prog)
            free_prog(prog);
    }

    // Compiles the text as file "t.c"; the compiler's messages are kept.
    program* compile(const std::string& text) {
        // Pointers into the previous program, such as function names, must not be used after this
        // call unless the test holds its own reference.
        if (prog)
            free_prog(prog);
        char path[] = "/tmp/codegen_src_XXXXXX";
        int fd = mkstemp(path);
        if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return nullptr;
        // Writing left the file offset at the end of the text; without the rewind the compiler
        // would read an empty file.
        lseek(fd, 0, SEEK_SET);
        char errpath[] = "/tmp/codegen_err_XXXXXX";
        int efd = mkstemp(errpath);
        // Anything still buffered must reach the real stderr now, or it would end up among the
        // captured messages.
        std::fflush(stderr);
        int saved = dup(2);
        dup2(efd, 2);
        prog = compile_file(fd, "t.c");
        // The compiler's output has to be flushed while descriptor 2 still points at the temporary
        // file; after the next dup2 it would go to the console and be missing from messages.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        close(fd);
        unlink(path);
        messages.clear();
        // efd shares its offset with the descriptor the compiler wrote through, so it stands at
        // the end of the messages until it is rewound.
        lseek(efd, 0, SEEK_SET);
        char buf[4096];
        ssize_t n;
        while ((n = read(efd, buf, sizeof buf)) > 0)
            messages.append(buf, static_cast<size_t>(n));
        close(efd);
        unlink(errpath);
        return prog;
    }

    // The code of function `name`: from its address to the next function's
    // address (or the end of the code).
    bytes code_of(const char* name) {
        int start = -1, end = prog->code_size;
        for (int i = 0; i < prog->num_own_functions; i++)
            if (std::strcmp(prog->functions[i].name, name) == 0)
                start = prog->functions[i].address;
        // A code byte is never negative, so this result matches no expected sequence and an
        // unknown name shows up as a failed comparison.
        if (start < 0)
            return {-1};
        // The table is ordered by name, not by address, so the end is the smallest address above
        // start. With functions at 0, 18 and 35, the one at 18 ends at 35 and the one at 35 runs
        // to code_size.
        for (int i = 0; i < prog->num_own_functions; i++) {
            int a = prog->functions[i].address;
            if (a > start && a < end)
                end = a;
        }
        return bytes(prog->code + start, prog->code + end);
    }
};

TEST_F(CodegenSource, CountingLoopsUseFusedInstructions) {
    ASSERT_TRUE(compile("void f(int i, int n) { for (i = 0; i < n; i++) n = n; }\n"
                        "void g(int i) { for (i = 0; i < 10; i++) ; }\n"
                        "void h(int i) { while (i--) ; }\n"))
        << messages;
    // Jump distances are two bytes, low byte first, counted from the first of those bytes. The
    // entry branch has its distance at offset 4, and 4 + 8 = 12 is the loop condition. The
    // condition has its distance at offset 15, and 15 - 9 = 6 is the loop body.
    EXPECT_EQ(code_of("f"), (bytes{OP_CONST0, OP_VOID_ASSIGN_LOCAL, 0, OP_BRANCH, 8, 0, OP_LOCAL, 1,
                                   OP_VOID_ASSIGN_LOCAL, 1, OP_LOOP_INCR, 0, OP_LOOP_COND_LOCAL, 0, 1, 9,
                                   0, OP_RETURN_ZERO}));
    // The limit 10 is stored in the instruction as four bytes, so the backward distance sits at
    // offset 14 and 14 - 8 = 6 leads to the increment.
    EXPECT_EQ(code_of("g"), (bytes{OP_CONST0, OP_VOID_ASSIGN_LOCAL, 0, OP_BRANCH, 4, 0, OP_LOOP_INCR, 0,
                                   OP_LOOP_COND_NUMBER, 0, 10, 0, 0, 0, 8, 0, OP_RETURN_ZERO}));
    // The loop has no body, so the decrement jumps back to itself: its distance is at offset 5,
    // and 5 - 2 = 3 is its own opcode.
    EXPECT_EQ(code_of("h"), (bytes{OP_BRANCH, 2, 0, OP_WHILE_DEC, 0, 2, 0, OP_RETURN_ZERO}));
}

TEST_F(CodegenSource, ConstantLoopConditions) {
    ASSERT_TRUE(compile("int x;\n"
                        "void a() { while (1) x = 1; }\n"
                        "void b() { while (0) x = 1; }\n"
                        "void c() { do x = 1; while (0); }\n"
                        "void d() { while (33) x = 1; }\n"))
        << messages;
    bytes body = {OP_CONST1, OP_GLOBAL_LVALUE, 0, OP_VOID_ASSIGN};
    bytes a = body;
    // An always true condition needs no test and no entry branch, only a jump back: 5 - 5 = 0, the
    // first byte of the body.
    a.insert(a.end(), {OP_BBRANCH, 5, 0, OP_RETURN_ZERO});
    EXPECT_EQ(code_of("a"), a);
    // The body of a never entered loop is still emitted, but the branch passes over it: 1 + 6 = 7,
    // the final return.
    bytes b = {OP_BRANCH, 6, 0};
    b.insert(b.end(), body.begin(), body.end());
    b.push_back(OP_RETURN_ZERO);
    EXPECT_EQ(code_of("b"), b);
    bytes c = body;
    c.push_back(OP_RETURN_ZERO);
    EXPECT_EQ(code_of("c"), c);
    // Another non-zero constant must give the same code as while (1).
    EXPECT_EQ(code_of("d"), a);
}

TEST_F(CodegenSource, LoopAndIfTests) {
    ASSERT_TRUE(compile("int a, b;\n"
                        "void w1(int x) { while (x != 0) x--; }\n"
                        "void w2(int x) { while (!x) x++; }\n"
                        "void w3() { while (a < b) a++; }\n"
                        "void i1() { if (a == b) a = 1; }\n"
                        "void i2() { if (a <= b) a = 1; }\n"
                        "void i3() { if (!(a < b)) a = 1; }\n"))
        << messages;
    // Comparing with 0 disappears into the branch, which tests x itself. The entry branch reaches
    // the test at 1 + 5 = 6, and the test goes back to the body at 9 - 6 = 3.
    EXPECT_EQ(code_of("w1"), (bytes{OP_BRANCH, 5, 0, OP_LOCAL_LVALUE, 0, OP_DEC, OP_LOCAL, 0,
                                    OP_BBRANCH_WHEN_NON_ZERO, 6, 0, OP_RETURN_ZERO}));
    EXPECT_EQ(code_of("w2"), (bytes{OP_BRANCH, 5, 0, OP_LOCAL_LVALUE, 0, OP_INC, OP_LOCAL, 0,
                                    OP_BBRANCH_WHEN_ZERO, 6, 0, OP_RETURN_ZERO}));
    // The comparison and the backward jump are one instruction here, while both globals are pushed
    // by a single OP_PUSH.
    EXPECT_EQ(code_of("w3"), (bytes{OP_BRANCH, 5, 0, OP_GLOBAL_LVALUE, 0, OP_INC, OP_PUSH, 2, 0x80, 0x81,
                                    OP_BBRANCH_LT, 8, 0, OP_RETURN_ZERO}));
    bytes assign = {OP_CONST1, OP_GLOBAL_LVALUE, 0, OP_VOID_ASSIGN, OP_RETURN_ZERO};
    // An if jumps when its condition fails, so == becomes a branch on not equal. The distance at
    // offset 5 leads to 5 + 6 = 11, the return behind the assignment.
    bytes i1 = {OP_PUSH, 2, 0x80, 0x81, OP_BRANCH_NE, 6, 0};
    i1.insert(i1.end(), assign.begin(), assign.end());
    EXPECT_EQ(code_of("i1"), i1);
    // In contrast to ==, the <= test keeps its own comparison instruction followed by a branch on
    // zero, which makes the code one byte longer than i1.
    bytes i2 = {OP_PUSH, 2, 0x80, 0x81, OP_LE, OP_BRANCH_WHEN_ZERO, 6, 0};
    i2.insert(i2.end(), assign.begin(), assign.end());
    EXPECT_EQ(code_of("i2"), i2);
    // The negation costs no instruction: it turns the branch on zero into a branch on non-zero.
    bytes i3 = {OP_PUSH, 2, 0x80, 0x81, OP_LT, OP_BRANCH_WHEN_NON_ZERO, 6, 0};
    i3.insert(i3.end(), assign.begin(), assign.end());
    EXPECT_EQ(code_of("i3"), i3);
}

TEST_F(CodegenSource, CallArgumentsArePacked) {
    ASSERT_TRUE(compile("void f(int a, int b, string c) { }\n"
                        "void g(int x) { f(1, x, \"s\"); }\n"))
        << messages;
    bytes g = code_of("g");
    ASSERT_GE(g.size(), 9u);
    // OP_PUSH is followed by a count and one byte per item. The top two bits give the kind and the
    // low six the value or index: 0x41 is the number 1 and 0xC0 is local 0, just as 0x80 and 0x81
    // are globals 0 and 1 in the loop tests.
    EXPECT_EQ(bytes(g.begin(), g.begin() + 5), (bytes{OP_PUSH, 3, 0x41, 0xC0, g[4]}));
    EXPECT_LT(g[4], 64);   // a string-table item
    EXPECT_EQ(g[5], OP_CALL);
    // Offsets 6 and 7 hold the function index, whose value is left open here, and offset 8 the
    // argument count.
    EXPECT_EQ(g[8], 3);
}

// The labels decide the table layout. Both d and s switch on numbers, but 1, 2, 3 have no gap
// while 1, 3 do, so their type bytes differ; t has string labels and gets a third one.
TEST_F(CodegenSource, SwitchTableKinds) {
    ASSERT_TRUE(compile("int d(int x) { switch (x) { case 1: return 4; case 2: return 5; case 3: return 6; } return 0; }\n"
                        "int s(int x) { switch (x) { case 1: return 4; case 3: return 6; } return 0; }\n"
                        "int t(string x) { switch (x) { case \"a\": return 1; case \"b\": return 2;\n"
                        "  case \"c\": return 3; case \"d\": return 4; } return 0; }\n"))
        << messages;
    // local 0, then switch and its type byte.
    bytes d = code_of("d"), s = code_of("s"), t = code_of("t");
    ASSERT_GE(d.size(), 4u);
    EXPECT_EQ(d[2], OP_SWITCH);
    EXPECT_EQ(d[3], 0xfe);
    EXPECT_EQ(s[3], 0xf1);
    EXPECT_EQ(t[3], 0x2f);
}

TEST_F(CodegenSource, ReturnInsideForeachLoops) {
    ASSERT_TRUE(compile("int f(int *a) { foreach (int x in a) foreach (int y in a) return y; return 0; }\n"
                        "mixed g(int *a) { foreach (int x in a) return function() { return 1; }; return 0; }\n"))
        << messages;
    bytes f = code_of("f");
    // One exit is needed for each loop still open at the return, and they come before the value is
    // pushed. Local 2 is y, after the argument a and the outer x. A search is used because the
    // loop setup around this sequence is not part of the test.
    bytes ret = {OP_EXIT_FOREACH, OP_EXIT_FOREACH, OP_LOCAL, 2, OP_RETURN};
    EXPECT_NE(std::search(f.begin(), f.end(), ret.begin(), ret.end()), f.end());
    bytes g = code_of("g");
    // The inner return compiles to a bare OP_RETURN: the function body has no loop of its own, so
    // an exit inside this sequence would be wrong and the search would fail.
    bytes anon = {OP_FUNCTION_CONSTRUCTOR, 8, 0, 0, 2, 0, OP_CONST1, OP_RETURN};
    auto at = std::search(g.begin(), g.end(), anon.begin(), anon.end());
    ASSERT_NE(at, g.end());
    EXPECT_EQ(at[-1], OP_EXIT_FOREACH);   // only the outer return leaves the loop
}

TEST_F(CodegenSource, OptimizePragmaMovesLastReads) {
    // In f, x is overwritten before it is read again, so its value can be moved out instead of
    // copied. In g the overwrite happens only if y is non-zero, so z = x may still need the old
    // value.
    ASSERT_TRUE(compile("#pragma optimize\n"
                        "int f(int x) { int y; y = x; x = 5; return y; }\n"
                        "int g(int x) { int y, z; y = x; if (y) x = 5; z = x; return y + z; }\n"))
        << messages;
    bytes f = code_of("f");
    f.resize(11);   // whatever the parser appends after the return
    EXPECT_EQ(f, (bytes{OP_TRANSFER_LOCAL, 0, OP_VOID_ASSIGN_LOCAL, 1, OP_BYTE, 5, OP_VOID_ASSIGN_LOCAL, 0,
                        OP_TRANSFER_LOCAL, 1, OP_RETURN}));
    bytes g = code_of("g");
    ASSERT_GE(g.size(), 2u);
    EXPECT_EQ(g[0], OP_LOCAL);   // x is read again later
    ASSERT_TRUE(compile("int f(int x) { int y; y = x; x = 5; return y; }\n")) << messages;
    bytes plain = code_of("f");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), OP_TRANSFER_LOCAL), 0);
}

TEST_F(CodegenSource, FunctionTableOrderAndGlobalInit) {
    ASSERT_TRUE(compile("int a = 5;\nint zeta() { return a; }\nint alpha() { return 1; }\n")) << messages;
    ASSERT_EQ(prog->num_own_functions, 3);
    // The initialiser stays behind the sorted functions, although its # would sort before any
    // letter.
    EXPECT_STREQ(prog->functions[2].name, "#global_init#");
    EXPECT_STREQ(prog->functions[0].name, "alpha");   // ordered by name text
    EXPECT_STREQ(prog->functions[1].name, "zeta");
    EXPECT_EQ(prog->num_vars_total, 1);
    EXPECT_EQ(prog->heart_beat_index, 0);
    EXPECT_EQ(prog->ref_count, 1u);
    ASSERT_TRUE(compile("void heart_beat() { }\nint b() { return 1; }\n")) << messages;
    EXPECT_NE(prog->heart_beat_index, 0);
    // heart_beat_index is the function index plus one, with 0 meaning none. Indexes count
    // inherited functions first, so their number is subtracted to reach the program's own table.
    int idx = prog->heart_beat_index - 1;
    EXPECT_STREQ(prog->functions[idx - prog->inherited_function_count].name, "heart_beat");
    ASSERT_TRUE(compile("void heart_beat();\nint b() { return 1; }\n")) << messages;
    EXPECT_EQ(prog->heart_beat_index, 0);   // only a prototype
}

TEST_F(CodegenSource, LineRecordsMapCodeToLines) {
    ASSERT_TRUE(compile("int f() {\n  int a;\n  a = 1;\n\n  a = 2;\n  return a;\n}\n")) << messages;
    int l1 = program_offset_to_line(prog, 0);
    int l2 = program_offset_to_line(prog, prog->code_size - 1);
    EXPECT_EQ(l1, 3);
    EXPECT_EQ(l2, 6);
    int file = -1, line = 0;
    // The file comes back as an index into the program's string table, not as a name.
    EXPECT_TRUE(program_line_to_file(prog, 5, &file, &line));
    EXPECT_STREQ(prog->strings[file], "t.c");
    EXPECT_EQ(line, 5);
}

// Code of `terms` additions of a 4-byte number (6 bytes each) to x.
std::string long_sum(int terms) {
    std::string s = "int f(int x) {\n return x";
    for (int i = 0; i < terms; i++)
        s += i % 50 == 49 ? " + 123456\n" : " + 123456";
    // The text is broken after every 50 terms so that no source line grows too long.
    return s + ";\n}\n";
}

TEST_F(CodegenSource, ProgramSizeLimit) {
    // f: local x (2 bytes), the sum, return (1 byte).
    ASSERT_TRUE(compile(long_sum(10922))) << messages.substr(0, 300);
    EXPECT_EQ(prog->code_size, 2 + 6 * 10922 + 1);   // 65535 bytes: accepted
    // One more term makes 65541 bytes, over what a two-byte address can express.
    EXPECT_FALSE(compile(long_sum(10923)));
    EXPECT_NE(messages.find("Program too large"), std::string::npos) << messages.substr(0, 300);
    EXPECT_FALSE(compilation_in_progress());
    // A branch over more than 65535 bytes is reported where it is patched.
    std::string jump = long_sum(10923);
    // The 9 characters replaced are exactly " return x". The if must now jump over the whole sum,
    // so the branch distance no longer fits in its two bytes.
    jump.replace(jump.find(" return x"), 9, " if (x) return x");
    EXPECT_FALSE(compile(jump));
    EXPECT_NE(messages.find("branch limit exceeded in if, near line"), std::string::npos)
        << messages.substr(0, 300);
    ASSERT_TRUE(compile("int f() { return 1; }\n")) << messages;
}

TEST_F(CodegenSource, FailedCompilationsLeaveNothingBehind) {
    // Repeating the failure shows that the undeclared x of one attempt does not stay known in the
    // next; the last compilation then declares it normally.
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(compile("int f() { return x; }\n"));
        EXPECT_NE(messages.find("Undefined variable 'x'"), std::string::npos) << messages;
    }
    ASSERT_TRUE(compile("int x;\nint f() { return x; }\n")) << messages;
}

}  // namespace

namespace {

TEST_F(CodegenSource, LongChainsDoNotExhaustTheStack) {
    // 20000-term sums and && chains are as deep as they are long.
    std::string s = "#pragma optimize\nint f(int x) {\n return x";
    for (int i = 0; i < 20000; i++)
        s += i % 60 == 59 ? " + x\n" : " + x";
    s += ";\n}\nint g(int x) {\n return x";
    for (int i = 0; i < 20000; i++)
        s += i % 60 == 59 ? " && x\n" : " && x";
    s += ";\n}\n";
    // The result is not checked, because code this long may be refused for its size. What matters
    // is that the parser does not run out of stack and that the compiler's state is released.
    compile(s);
    EXPECT_EQ(messages.find("memory exhausted"), std::string::npos) << messages.substr(0, 300);
    EXPECT_FALSE(compilation_in_progress());
}

}  // namespace

namespace {

// Hostile sources end in a compile error (or compile), never in a crash;
// after each one the next compilation works.
TEST_F(CodegenSource, BadInputNeverCrashes) {
    std::string random_bytes;
    uint32_t seed = 12345;
    for (int i = 0; i < 4000; i++) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same bytes on each run and a
        // failure can be repeated. The byte is taken from bit 16 upwards because the low bits of
        // such a generator repeat quickly.
        seed = seed * 1103515245 + 12345;
        random_bytes.push_back(static_cast<char>(seed >> 16));
    }
    std::string parens = "int f() { return " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; }\n";
    std::string big_string = "string f() { return \"" + std::string(1 << 20, 'a') + "\"; }\n";
    struct Case { const char* what; std::string text; };
    // In the 0xFF string case the literal is split after the escape, since a following b would
    // otherwise be read as another hex digit.
    const Case cases[] = {
        {"random bytes", random_bytes},
        {"truncated file", "int f(int x) { if (x) { return x +"},
        {"nested parentheses", parens},
        {"1 MB string literal", big_string},
        {"0xFF byte", "int f() { return 1; }\n\xff int g() { return 2; }\n"},
        {"0xFF in a string", "string f() { return \"a\xff" "b\"; }\n"},
        {"recursive macro", "#define A A + 1\nint f() { return A; }\n"},
        {"unterminated comment", "int f() { return 1; } /* never closed"},
        {"deep blocks", "void f() " + std::string(3000, '{') + std::string(3000, '}') + "\n"},
        {"index chain", [] {
             // The chains are built by lambdas called on the spot. Their 30000 links nest as deep
             // as they are long, and the line breaks every 100 links keep the source lines short.
             std::string s = "mixed f(mixed x) { return x";
             for (int i = 0; i < 30000; i++)
                 s += i % 100 == 99 ? "[0]\n" : "[0]";
             return s + "; }\n";
         }()},
        {"member chain", [] {
             std::string s = "class c { mixed a; }\nmixed f(class c x) { return x";
             for (int i = 0; i < 30000; i++)
                 s += i % 100 == 99 ? "->a\n" : "->a";
             return s + "; }\n";
         }()},
        {"range chain", [] {
             std::string s = "#pragma optimize\nmixed f(mixed x) { return x";
             for (int i = 0; i < 30000; i++)
                 s += i % 100 == 99 ? "[0..1]\n" : "[0..1]";
             return s + "; }\n";
         }()},
        {"huge switch", [] {
             std::string s = "int f(int x) { switch (x) {\n";
             // The labels are 0, 3, 6 up to 8997, so they leave gaps between the cases.
             for (int i = 0; i < 3000; i++)
                 s += "case " + std::to_string(i * 3) + ": return " + std::to_string(i) + ";\n";
             return s + "} return -1; }\n";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both outcomes are allowed here; the checks are that no compilation is left in progress
        // and that a plain program compiles right after.
        compile(c.text);
        EXPECT_FALSE(compilation_in_progress());
        ASSERT_TRUE(compile("int ok() { return 1; }\n")) << messages.substr(0, 300);
    }
}

}  // namespace

namespace {

TEST_F(CodegenSource, FunctionIndexSpaceLimit) {
    // Indexes are 2-byte operands and alias targets 15 bits: 32768 at most.
    std::string s;
    // f0 to f32768 are one function too many. The empty bodies keep the code far below the program
    // size limit, so it is the count that is refused.
    for (int i = 0; i < 32769; i++)
        s += "void f" + std::to_string(i) + "() {}\n";
    EXPECT_FALSE(compile(s));
    EXPECT_NE(messages.find("Too many functions"), std::string::npos) << messages.substr(0, 300);
    // Cutting the text before f32000 leaves f0 to f31999, which is 32000 functions and within the
    // limit.
    s.resize(s.rfind("void f32000"));
    EXPECT_TRUE(compile(s)) << messages.substr(0, 300);
}

}  // namespace

namespace {

TEST_F(CodegenSource, EfunCallEncodings) {
    ASSERT_TRUE(compile("int a(mixed x) { return sizeof(x); }\n"
                        "mixed b(string s) { return explode(s, \",\"); }\n"
                        "mixed c(string s) { return sprintf(s, 1); }\n"
                        "mixed d(string s) { return write(s); }\n"
                        "void e(string s) { write(s); }\n"))
        << messages;
    // One-argument efuns up to code 224 are their code alone.
    EXPECT_EQ(code_of("a"), (bytes{OP_LOCAL, 0, EFUN_sizeof, OP_RETURN}));
    bytes b = code_of("b");
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(b[4], OP_CALL_EFUN2);
    // Codes up to 224 are used as single opcodes, so the second byte of the longer form counts
    // from 225.
    EXPECT_EQ(b[5], EFUN_explode - 225);
    // No fixed maximum: call_efunv with the count.
    bytes c = code_of("c");
    ASSERT_EQ(c.size(), 8u);   // push of two items, then the call
    // The argument count stands between the opcode and the efun's code.
    EXPECT_EQ(bytes(c.begin() + 4, c.end()), (bytes{OP_CALL_EFUNV, 2, EFUN_sprintf - 225, OP_RETURN}));
    // A void efun whose value is used pushes a 0 after it; as a statement not.
    EXPECT_EQ(code_of("d"), (bytes{OP_LOCAL, 0, EFUN_write, OP_CONST0, OP_RETURN}));
    EXPECT_EQ(code_of("e"), (bytes{OP_LOCAL, 0, EFUN_write, OP_RETURN_ZERO}));
}

}  // namespace

namespace {

TEST_F(CodegenSource, LinesOfIncludedFilesNameTheirFile) {
    char dir[] = "/tmp/codegen_inc_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string header = std::string(dir) + "/inc.h";
    FILE* f = std::fopen(header.c_str(), "w");
    std::fputs("// header\nint from_header() {\n  return 7;\n}\n", f);
    std::fclose(f);
    char* cwd = getcwd(nullptr, 0);
    // The include is given by a bare name, so the compilation runs with the header's directory as
    // the working directory.
    ASSERT_EQ(chdir(dir), 0);
    bool ok = compile("// main\n#include \"inc.h\"\n\nint from_main() {\n  return 8;\n}\n");
    // The working directory is restored and the temporary files are removed before ok is checked,
    // so a failed compilation cannot leave later tests in a deleted directory.
    ASSERT_EQ(chdir(cwd), 0);
    std::free(cwd);
    unlink(header.c_str());
    rmdir(dir);
    ASSERT_TRUE(ok) << messages;
    auto place_of = [&](const char* fn) {
        for (int i = 0; i < prog->num_own_functions; i++)
            if (std::strcmp(prog->functions[i].name, fn) == 0) {
                // Offsets are looked up as the interpreter sees them: past
                // the opcode being executed.
                int abs = program_offset_to_line(prog, prog->functions[i].address + 1u);
                int file = -1, line = 0;
                if (!program_line_to_file(prog, abs, &file, &line) || file < 0)
                    return std::string("?");
                return std::string(prog->strings[file]) + ":" + std::to_string(line);
            }
        return std::string("missing");
    };
    EXPECT_EQ(place_of("from_header"), "inc.h:3");
    EXPECT_EQ(place_of("from_main"), "t.c:5");

}

}  // namespace

namespace {

object* fake_parent = nullptr;
// Stands in for the lookup of loaded objects. The sources inherit "/p" but the lookup is asked for
// "p", without the leading slash.
object* find_fake(const char* name) { return std::strcmp(name, "p") == 0 ? fake_parent : nullptr; }

TEST_F(CodegenSource, InheritedProgramsAreHeldFromTheInheritOn) {
    ASSERT_TRUE(compile("int pv = 3;\nint pf() { return pv; }\n")) << messages;
    program* parent = prog;
    // The test takes over the parent's reference; otherwise the next compile() would free the
    // program that is about to be inherited.
    prog = nullptr;
    object ob_storage{};
    fake_parent = &ob_storage;
    fake_parent->prog = parent;
    find_loaded_object_hook = find_fake;

    ASSERT_TRUE(compile("inherit \"/p\";\nint cf() { return pf(); }\n")) << messages;
    // One reference is the test's and the other belongs to the child's inherit entry, which gives
    // it back when the child is freed.
    EXPECT_EQ(parent->ref_count, 2u);
    EXPECT_EQ(prog->num_inherits, 1);
    EXPECT_EQ(prog->inherits[0].prog, parent);
    EXPECT_EQ(prog->num_vars_total, 1);
    // The child's own table has cf and its initialiser that calls the parent's.
    EXPECT_EQ(prog->num_own_functions, 2);
    EXPECT_EQ(prog->inherited_function_count, 1);   // pf; the parent's initialiser is left out
    free_prog(prog);
    // prog must be cleared after a manual free, or compile() or TearDown() would free the same
    // program again.
    prog = nullptr;
    EXPECT_EQ(parent->ref_count, 1u);

    // A compilation that fails after the inherit gives its hold back.
    EXPECT_FALSE(compile("inherit \"/p\";\nint cf() { return nosuch; }\n"));
    EXPECT_EQ(parent->ref_count, 1u);

    // An inherit of a file that is not loaded names it for the loader.
    EXPECT_FALSE(compile("inherit \"/q\";\n"));
    ASSERT_NE(inherit_file, nullptr);
    EXPECT_STREQ(inherit_file, "/q");
    // The name is left to whoever receives it, so it is freed and cleared here before another test
    // looks at it.
    std::free(inherit_file);
    inherit_file = nullptr;

    // The hook and the pointer are cleared because ob_storage ends with this test and a later
    // inherit would otherwise reach it.
    find_loaded_object_hook = nullptr;
    fake_parent = nullptr;
    free_prog(parent);
}

TEST_F(CodegenSource, InheritedHeartBeatIsFound) {
    ASSERT_TRUE(compile("void heart_beat() { }\n")) << messages;
    program* parent = prog;
    prog = nullptr;
    object ob_storage{};
    fake_parent = &ob_storage;
    fake_parent->prog = parent;
    find_loaded_object_hook = find_fake;
    ASSERT_TRUE(compile("inherit \"/p\";\nint f() { return 1; }\n")) << messages;
    EXPECT_EQ(prog->heart_beat_index, 1);   // inherited index 0, plus one
    ASSERT_TRUE(compile("inherit \"/p\";\nvoid heart_beat() { ::heart_beat(); }\n")) << messages;
    // With one inherited function and the override as the child's first own function,
    // heart_beat_index is 2 and the own index is 2 - 1 - 1 = 0.
    int own = prog->heart_beat_index - 1 - prog->inherited_function_count;
    ASSERT_GE(own, 0);
    EXPECT_STREQ(prog->functions[own].name, "heart_beat");
    // The inherited slot is turned into an alias for the override, so a call through the parent's
    // index 0 reaches the child's version.
    EXPECT_EQ(prog->func_flags[0], (uint16_t)(FUNC_ALIAS | (prog->heart_beat_index - 1)));
    free_prog(prog);
    prog = nullptr;
    find_loaded_object_hook = nullptr;
    fake_parent = nullptr;
    free_prog(parent);
}

}  // namespace
