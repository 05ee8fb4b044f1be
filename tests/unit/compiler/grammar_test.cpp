// The grammar: statement and expression trees, declarations at the top
// level, and error recovery.
#include "grammar_fixture.h"

namespace {

// The compiler looks at the last statement, not at whether every path returns: a body ending in
// "if (x) return 1;" still gets (return -) appended, while one ending in a return stays as it is.
TEST_F(GrammarTest, FunctionBodiesGetAReturnWhenTheyDoNotEndInOne) {
    EXPECT_EQ(body_of("int f(int a) { return a + 1; }"), "(function f 1 (return (+ (local 0) 1)))");
    // An empty body becomes the bare return, with no seq node around it.
    EXPECT_EQ(body_of("void f() { }"), "(function f 0 (return -))");
    EXPECT_EQ(body_of("int f(int x) { if (x) return 1; }"),
              "(function f 1 (seq (if (local 0) (return 1) -) (return -)))");
}

// Local numbers follow the order of the parameters, so a is (local 0) and e is (local 4). The ?:
// operator builds the same if node as the statement.
TEST_F(GrammarTest, ExpressionGrouping) {
    // a ? b : c ? d : e groups to the right, a - b - c to the left,
    // !a == b is (!a) == b.
    EXPECT_EQ(body_of("mixed f(int a, int b, int c, int d, int e) { return a ? b : c ? d : e; }"),
              "(function f 5 (return (if (local 0) (local 1) (if (local 2) (local 3) (local 4)))))");
    EXPECT_EQ(body_of("int f(int a, int b, int c) { return a - b - c; }"),
              "(function f 3 (return (subtract (subtract (local 0) (local 1)) (local 2))))");
    EXPECT_EQ(body_of("int f(int a, int b) { return !a == b; }"),
              "(function f 2 (return (== (! (local 0)) (local 1))))");
}

// Pins the shape of whole statements, including the rewrites made while the tree is built. A test
// "x != 0" shrinks to (local 0), an empty then-branch is dropped by negating the test, and "return
// 0" loses its operand. A for loop becomes its initial assignment followed by a while loop. A
// break in a foreach is preceded by exit_foreach, and a break that ends a switch prints as
// switch-break.
TEST_F(GrammarTest, StatementTrees) {
    // The case labels choose the switch kind: 1 and 2 give switch-direct, a range such as 2..4
    // gives switch-ranges, and strings give switch-strings, where 0 may stand beside them. Case
    // labels are folded in 32 bits: (-2147483647 - 1) / -1 wraps back to -2147483648, and 7 % -1
    // is 0. In "a && b && a" the inner pair is the chain node and only the outermost is a plain
    // &&. The unused result of sscanf is removed by a pop around the lvalue list.
    struct { const char* src; const char* tree; } cases[] = {
        {"void f(int i) { while (i) i--; }",
         "(function f 1 (seq (while (dec(x) (local_lvalue 0)) - (local 0)) (return -)))"},
        {"void f(int i) { do { i++; } while (i < 10); }",
         "(function f 1 (seq (do (inc(x) (local_lvalue 0)) - (loop_cond_number 0 10)) (return -)))"},
        {"void f() { int i; for (i = 0; i < 5; i++) ; }",
         "(function f 1 (seq (seq ((void)assign_local 0 0) (while - (loop_incr 0) (loop_cond_number 0 5))) (return -)))"},
        {"void f(int x) { if (x != 0) x = 1; else x = 2; }",
         "(function f 1 (seq (if (local 0) ((void)assign_local 0 1) ((void)assign_local 0 2)) (return -)))"},
        {"void f(int x) { if (x) ; else x = 2; }",
         "(function f 1 (seq (if (! (local 0)) ((void)assign_local 0 2) -) (return -)))"},
        {"void f(int *a) { foreach (int x in a) { if (x) break; } }",
         "(function f 2 (seq (seq (foreach (local 0) (local_lvalue 1) -) (foreach-loop (if (local 1) (seq exit_foreach break) -) - next_foreach)) (return -)))"},
        {"void f(mapping m) { foreach (mixed k, mixed v in m) continue; }",
         "(function f 3 (seq (seq (foreach (local 0) (local_lvalue 1) (local_lvalue 2)) (foreach-loop continue - next_foreach)) (return -)))"},
        {"int f(int x) { switch (x) { case 1: return 1; case 2..4: break; default: return 0; } }",
         "(function f 1 (seq (switch-ranges (local 0) (seq (case 1) (seq (return 1) (seq (case 2..4) (seq switch-break (seq default (return -))))))) (return -)))"},
        {"void f(int n) { for (int i = 0; i < n; ++i) ; }",
         "(function f 2 (seq (seq ((void)assign_local 1 0) (while - (loop_incr 1) (loop_cond_local 1 0))) (return -)))"},
        {"void f(int a, int b) { if (a && b && a) return; }",
         "(function f 2 (seq (if (&& (chain&& (local 0) (local 1)) (local 0)) (return -) -) (return -)))"},
        {"int f(int x) { switch (x) { case (-2147483647 - 1) / -1: return 1; case 7 % -1 .. 3: return 2; } }",
         "(function f 1 (seq (switch-ranges (local 0) (seq (case -2147483648) (seq (return 1) (seq (case 0..3) (return 2))))) (return -)))"},
        {"int f(string s) { switch (s) { case \"a\": case 0: return 1; } }",
         "(function f 1 (seq (switch-strings (local 0) (seq (case \"a\") (seq (case 0) (return 1)))) (return -)))"},
        {"int f(int x) { switch (x) { case 1: case 2: return 1; } }",
         "(function f 1 (seq (switch-direct (local 0) (seq (case 1) (seq (case 2) (return 1)))) (return -)))"},
        {"void f(string s, object o) { mixed a; parse_command(s, o, \"%o\", a); }",
         "(function f 3 (seq (pop (lvalues (parse_command#1 (local 0) (local 1) \"%o\") [(local_lvalue 2)])) (return -)))"},
        {"mixed f() { return new(\"/x\"); }",
         "(function f 0 (return (efun new [\"/x\"])))"},
        {"mixed f() { return catch(f()); }",
         "(function f 0 (return (catch (pop (call 0 [])))))"},
        {"void f(string s) { int a; string b; sscanf(s, \"%d %s\", a, b); }",
         "(function f 3 (seq (pop (lvalues (sscanf#2 (local 0) \"%d %s\") [(local_lvalue 2) (local_lvalue 1)])) (return -)))"},
    };
    // The source is printed with a mismatch, since the rows have no names.
    for (auto& c : cases)
        EXPECT_EQ(body_of(c.src), c.tree) << c.src;
}

// Folding must give what 32-bit arithmetic gives at run time. 2147483647 + 1 wraps to -2147483648.
// In 1 << 33 the count is reduced to 33 mod 32 = 1, giving 2. The lowest integer divided by -1 has
// no 32-bit quotient and traps on some processors, so the rows pin the result to -2147483648 and
// the remainder to 0.
TEST_F(GrammarTest, ConstantFolding) {
    // An array constant is folded only if nothing in it has to run. ({ 1, 2, 3 })[<1] counts from
    // the end and becomes 3, but ({ f(), 2 })[1] keeps its aggregate and its index, because
    // dropping them would lose the call to f. An integer added to a real gives a real, hence r2.5.
    struct { const char* expr; const char* tree; } cases[] = {
        {"1 + 2 * 3", "7"},
        {"\"ab\" + \"cd\"", "\"abcd\""},
        {"(-2147483647 - 1) / -1", "-2147483648"},
        {"(-2147483647 - 1) % -1", "0"},
        {"2147483647 + 1", "-2147483648"},
        {"7 % 3", "1"},
        {"1 << 33", "2"},
        {"1.5 + 1", "r2.5"},
        {"~5", "-6"},
        {"!3", "0"},
        {"0 + 5", "5"},
        {"sizeof(({1, 2, 3}))", "3"},
        {"({ 1, 2, 3 })[1]", "2"},
        {"({ 1, 2, 3 })[<1]", "3"},
        {"({ f(), 2 })[1]", "(index 1 (aggregate 2 [(call 0 []) 2]))"},
    };
    for (auto& c : cases) {
        // Assigning the value to a local gives every row the same tree around it, so the table
        // needs to hold only the folded operand.
        std::string src = std::string("void f() { mixed x; x = ") + c.expr + "; }";
        EXPECT_EQ(body_of(src), std::string("(function f 1 (seq ((void)assign_local 0 ") + c.tree + ") (return -)))")
            << c.expr;
    }
}

// Joining two literals must release their string numbers, or each folded half would stay in the
// program's table. This test calls compile_file() directly, because compile() would install its
// own hook over the one set here.
TEST_F(GrammarTest, OnlyTheJoinedStringRemains) {
    // Static, so that the hook can use it without a capture. It keeps its text when the test is
    // repeated in one process, hence the clear().
    static std::string strings;
    strings.clear();
    write_file("test.c", "string f() { return \"ab\" + \"cd\"; }\n");
    grammar_parse_hook = [] {
        // This counts slots, not strings: a released slot reads as null and is passed over by the
        // loop.
        int n = area_count<char*>(A_STRINGS);
        for (int i = 0; i < n; i++)
            if (prog_string(i))
                strings += std::string(prog_string(i)) + ";";
    };
    int fd = ::open("test.c", O_RDONLY);
    program* prog = compile_file(fd, "test.c");
    ::close(fd);
    // ASSERT leaves the test here if there is no program, so free_prog() gets a real one. The
    // strings were copied in the hook and do not depend on it.
    ASSERT_NE(prog, nullptr);
    free_prog(prog);
    // The file name is stored first; the two halves are gone.
    EXPECT_EQ(strings, "test.c;abcd;");
}

// Shared by the error and the warning tables. messages is the whole filtered output with a newline
// after every line; an empty string means that nothing may be reported.
struct error_case {
    const char* src;
    const char* messages;
};

TEST_F(GrammarTest, WrongPrograms) {
    // Several rows look alike but take different paths. Dividing by zero is worded one way in an
    // expression and another way in a case label. A wrong modifier operator is worded differently
    // for locals and globals. In the catch row only the second break is wrong, since the first one
    // leaves a loop that lies inside the catch. "1 = 2" is the row with two errors: the syntax
    // error and the illegal left side. The row calling g(1, 2) has one error on two lines, kept
    // together by the continuation rule of compile().
    error_case cases[] = {
        {"int x = \"a\";\n", "/test.c line 1: Type mismatch ( int vs string ) when initializing x\n"},
        {"void f(void, int a) { }\n", "/test.c line 1: argument of type void must be the only argument.\n"},
        {"void f() { catch { while (1) { break; } break; }; }\n",
         "/test.c line 1: Cannot break out of catch { } or time_expression { }\n"},
        {"void f(mixed x) { switch (x) { case \"a\": case 1: break; } }\n",
         "/test.c line 1: Mixed case label list not allowed\n"},
        {"f() { }\n", "/test.c line 1: \"#pragma strict_types\" requires type of function\n"},
        {"void f() { break; }\n", "/test.c line 1: break statement outside loop\n"},
        {"void f() { continue; }\n", "/test.c line 1: continue statement outside loop\n"},
        {"void f(int x) { switch (x) { default: break; } }\n",
         "/test.c line 1: need case statements in switch/case, not just default:\n"},
        {"void f(int x) { switch (x) { case 1: default: default: } }\n", "/test.c line 1: Duplicate default\n"},
        {"void f() { int x; x = \"s\"; }\n", "/test.c line 1: Bad assignment ( int vs string ).\n"},
        {"void f() { y = 1; }\n", "/test.c line 1: Undefined variable 'y'\n"},
        {"void f() { g(); }\n", "/test.c line 1: Undefined function g\n"},
        {"void f() { write(); }\n", "/test.c line 1: Too few arguments to write\n"},
        {"void g(int a) { }\nvoid f() { g(1, 2); }\n",
         "/test.c line 2: Wrong number of arguments to g\n    Expected: 1  Got: 2\n"},
        {"void f() { int a; int a; }\n", "/test.c line 1: Illegal to redeclare local name 'a'\n"},
        {"void f() { string s = (string)5; }\n", "/test.c line 1: Cannot cast int to string \n"},
        {"int f() { return \"x\"; }\n",
         "/test.c line 1: Type of returned value doesn't match function return type ( int vs string )\n"},
        {"void x;\n", "/test.c line 1: Illegal to declare global variable of type void.\n"},
        {"varargs int x;\n", "/test.c line 1: Illegal to declare varargs variable.\n"},
        {":\n", "/test.c line 1: modifier list may not be empty.\n"},
        {"void f() { 1 = 2; }\n", "/test.c line 1: syntax error\n/test.c line 1: Illegal LHS\n"},
        {"mixed f() { f() = 2; }\n", "/test.c line 1: Illegal lvalue\n"},
        {"void f() { mixed a; a = ({ 1, 2 })[5]; }\n", "/test.c line 1: Illegal index to array constant.\n"},
        {"void f() { int x = 1 / 0; }\n", "/test.c line 1: Divide by zero in constant\n"},
        {"void f() { int x = 1 % 0; }\n", "/test.c line 1: Modulo by zero constant\n"},
        {"void f(int x) { switch (x) { case 1 / 0: break; } }\n", "/test.c line 1: Division by zero\n"},
        {"void f(int x) { switch (x) { case 1 % 0: break; } }\n", "/test.c line 1: Modulo by zero\n"},
        {"class foo { int a; };\nvoid f() { class foo x; x->b = 1; }\n", "/test.c line 2: Class 'foo' has no member 'b'\n"},
        {"void f() { class bar x; }\n", "/test.c line 1: Undefined class 'bar'\n"},
        {"void f() { int x; x = 1 +; }\n", "/test.c line 1: syntax error\n"},
        {"void f(a) { }\n", "/test.c line 1: Missing type for argument\n"},
        {"void f(int a, void) { }\n", "/test.c line 1: Illegal to declare argument of type void.\n"},
        {"void f() { int x += 1; }\n", "/test.c line 1: Only '=' is allowed in initializers.\n"},
        {"int x += 1;\n", "/test.c line 1: Only '=' is legal in initializers.\n"},
        {"void f() { foreach (y in ({})) ; }\n", "/test.c line 1: 'y' is not a local or a global variable.\n"},
        {"void f(int x) { switch (x) { case \"a\"..\"b\": break; } }\n",
         "/test.c line 1: String case labels not allowed as range bounds\n"},
        {"x;\n", "/test.c line 1: Missing type for global variable declaration\n"},
        {"varargs : int x;\n", "/test.c line 1: Illegal modifier 'varargs' in global modifier list.\n"},
        {"void f() { int x; x = ({ 1 })[-1]; }\n", "/test.c line 1: Illegal index to array constant.\n"},
    };
    for (auto& c : cases) {
        compile_result r = compile(c.src, false);
        EXPECT_EQ(r.messages, c.messages) << c.src;
        // Checked apart from the text: an error has to stop the program from being made, not just
        // be printed.
        EXPECT_FALSE(r.ok) << c.src;
    }
}

// Eight functions with one undefined variable each would give eight messages, but the compiler
// stops reporting after the sixth.
TEST_F(GrammarTest, SixErrorsAreReported) {
    std::string src;
    for (int i = 0; i < 8; i++)
        src += "void f" + std::to_string(i) + "() { y" + std::to_string(i) + " = 1; }\n";
    compile_result r = compile(src, false);
    int lines = 0;
    // The comparison adds 1 for each newline, and messages holds one line per error here.
    for (char ch : r.messages) lines += ch == '\n';
    EXPECT_EQ(lines, 6) << r.messages;
    EXPECT_FALSE(r.ok);
}

// Near misses of the wrong programs, to show that the checks do not reach too far. A real may
// initialise an int although a string may not. The label 0 may join string labels although 1 may
// not. The reversed range 5 .. 1 does not collide with case 2. create() needs no return type
// although f() does, unless strict types are switched off. A break is fine in a loop that lies
// wholly inside the catch, and again after the catch has ended.
TEST_F(GrammarTest, AcceptedPrograms) {
    const char* cases[] = {
        "int x = 1.5;\n",
        "void f(void) { }\n",
        "void f(mixed x) { switch (x) { case \"a\": case 0: break; } }\n",
        "void f(int x) { switch (x) { case 5 .. 1: break; case 2: break; } }\n",
        "int x;;\nint y;\n",
        "void f() { int x; x = 0; }\n",
        "void f() { object o; int i; i = o; }\n",
        "#pragma no_strict_types\nf() { }\n",
        "create() { }\n",
        "varargs void g(int a, int b) { }\nvoid f() { g(1); }\n",
        "void f() { mixed a; a = all_inventory(); }\n",
        "void f() { int i; while (1) { catch { while (1) break; }; break; } }\n",
    };
    for (const char* c : cases) {
        compile_result r = compile(c, false);
        EXPECT_EQ(r.messages, "") << c;
        EXPECT_TRUE(r.ok) << c;
    }
}

// A local counts as used only when its value is read. "x = 1;" alone still warns, "x = x + 1;"
// reads x and does not, and in "x = y = 1" passing the value on is no read of y. Several unused
// locals are reported last declared first, so y comes before x.
TEST_F(GrammarTest, Warnings) {
    // The rows with an empty string are the counterparts that must stay silent, so a warning that
    // fires too often is caught as well.
    error_case cases[] = {
        {"int f(int a);\nstring f(int a) { return \"\"; }\n",
         "/test.c line 3: Warning: Previous function prototype for f does not match current function in return type ( int vs string )\n"},
        {"void f() { int x; }\n", "/test.c line 2: Warning: Unused local variable 'x'\n"},
        {"void f() { int x; x = 1; }\n", "/test.c line 2: Warning: Unused local variable 'x'\n"},
        {"int f() { int x; x = 1; return x; }\n", ""},
        {"void f(int a) { int x; x = a + 1; }\n", "/test.c line 2: Warning: Unused local variable 'x'\n"},
        {"void f() { int x, y; x = y = 1; }\n",
         "/test.c line 2: Warning: Unused local variable 'y'\n/test.c line 2: Warning: Unused local variable 'x'\n"},
        {"void f() { int x; x = 1; x = x + 1; }\n", ""},
        {"void f(int x) { x == 1; }\n", "/test.c line 2: Warning: Value of conditional expression is unused\n"},
        {"void f(int x) { x; }\n", "/test.c line 2: Warning: Expression has no side effects, and the value is unused\n"},
        {"int f() { return; }\n", "/test.c line 2: Warning: Non-void functions must return a value.\n"},
        {"void f() { }\n;\n", "/test.c line 3: Warning: Extra ';'. Ignored.\n"},
        {"void f(int a...) { }\n", "/test.c line 2: Warning: Variable to hold remainder of arguments should be an array.\n"},
        {"mixed f(int a, string b) { return a ? a : b; }\n",
         "/test.c line 2: Warning: Types in ?: do not match ( int vs string ).\n"},
        {"int f(int a, int b) { return (a == 1) & (b == 2); }\n",
         "/test.c line 2: Warning: bitwise operation on boolean values.\n"},
        {"mixed f() { return (: \"s\" :); }\n",
         "/test.c line 2: Warning: Function pointer returning string constant is NOT a function call\n"},
        {"mixed f(int *a) { return a[-1]; }\n",
         "/test.c line 2: Warning: A negative constant in arr[x] no longer means indexing from the end.  Use arr[<x]\n"},
    };
    for (auto& c : cases) {
        compile_result r = compile(c.src, true);
        // Warnings come on the line after "#pragma warnings".
        EXPECT_EQ(r.messages, c.messages) << c.src;
    }
}

}  // namespace

namespace {

// Pins operand order and the rewrites of single expressions. An assignment holds the value first
// and the lvalue second. "x == 0" becomes a negation, but "x != 0" stays a comparison: its value
// is used here and must be 0 or 1, unlike in an if, where the bare operand is enough. "!x ? y : z"
// loses the negation by swapping its branches, "0 - x" becomes a unary minus, and the cast to
// string leaves no node.
TEST_F(GrammarTest, ExpressionTrees) {
    // In the range rows the letters tell how each bound counts: n from the front, r from the end,
    // and e for a range that runs to the end. So a[1..<2] is (nr_range 1 2 ...), while a[1..<1]
    // ends at the last element and needs no second number. A constant on the left is not always
    // moved: "3 & x" is swapped, "1 + x" is not, and "1 + sizeof(s)" is.
    struct { const char* expr; const char* tree; } cases[] = {
        {"x = y = z", "(assign (assign (local 2) (local_lvalue 1)) (local_lvalue 0))"},
        {"a[0] += 1", "(+= 1 (index_lvalue 0 (local_lvalue 3)))"},
        {"m[\"k\"]++", "(x++ (index_lvalue \"k\" (local_lvalue 4)))"},
        {"s[<1]", "(rindex 1 (local 5))"},
        {"a[1..<2]", "(nr_range 1 2 (local 3))"},
        {"a[1..<1]", "(ne_range 1 (local 3))"},
        {"a[<2..<1]", "(re_range 2 (local 3))"},
        {"a[<3..4]", "(rn_range 3 4 (local 3))"},
        {"o->foo(1, x)", "(efun call_other [(local 6) \"foo\" 1 (local 0)])"},
        {"(*f)(1)", "(efun evaluate [(local 7) 1])"},
        {"({ x, y })", "(aggregate 2 [(local 0) (local 1)])"},
        {"([ \"a\" : 1, \"b\" : 2 ])", "(aggregate_assoc 4 [\"a\" 1 \"b\" 2])"},
        {"x == 0", "(! (local 0))"},
        {"x != 0", "(!= (local 0) 0)"},
        {"x || y || z", "(|| (chain|| (local 0) (local 1)) (local 2))"},
        {"!x ? y : z", "(if (local 0) (local 2) (local 1))"},
        {"1 + x", "(+ 1 (local 0))"},
        {"1 + sizeof(s)", "(+ (efun sizeof [(local 5)]) 1)"},
        {"0 - x", "(- (local 0))"},
        {"3 & x", "(& (local 0) 3)"},
        {"-x", "(- (local 0))"},
        {"(string)x", "(local 0)"},
        {"time_expression { x++; }", "(time (inc(x) (local_lvalue 0)))"},
        {"sprintf(\"%O\", a...)", "(efun sprintf [\"%O\" (local 3)...])"},
    };
    for (auto& c : cases) {
        // The parameter order fixes the slots in the table: x, y, z, a, m, s, o and f are locals 0
        // to 7. A new parameter anywhere but at the end would renumber the rows, and any new one
        // changes the 8 expected below.
        std::string src = std::string(
            "#pragma no_strict_types\n"
            "mixed f(mixed x, mixed y, mixed z, mixed *a, mapping m, string s, object o, function f) { return ") +
            c.expr + "; }";
        compile_result r = compile(src, false);
        EXPECT_EQ(r.messages, "") << c.expr;
        EXPECT_EQ(r.functions, std::string("(function f 8 (return ") + c.tree + "))") << c.expr;
    }
}

}  // namespace

namespace {

// Initialisers are collected in the second tree, in source order, with each new one joined to the
// right of the earlier ones.
TEST_F(GrammarTest, GlobalInitialisers) {
    // Constants are converted to the declared type: 1.5 becomes 1 for the int and 2 becomes r2 for
    // the float. z has no initialiser and no node, yet it takes global number 2, so s is number 3.
    compile_result r = compile("int x = 1.5;\nfloat y = 2, z;\nstring *s = ({ \"a\" });\n", false);
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(r.inits,
              "(seq (seq ((void)assign 1 (global_lvalue 0)) ((void)assign r2 (global_lvalue 1))) "
              "((void)assign (efun119 (aggregate 1 [\"a\"]) 8) (global_lvalue 3)))");
    // A modifier list followed by a colon is legal at the top level; the bare colon among the
    // wrong programs is not.
    r = compile("static : int a;\nint b;\n", false);
    EXPECT_EQ(r.messages, "");
}

}  // namespace

namespace {

TEST_F(GrammarTest, RecoveryLeavesNoScopeBehind) {
    // An error inside an anonymous function inside a functional; the next
    // compilation starts with no locals and no open function-pointer context.
    compile_result r = compile(
        "void f(int q) { mixed g = (: function(int a) { int b; b = ; } :); }\n"
        "int h(int x) { return x + $(x); }\n", false);
    // (The error token of "x = ;" waits for another assignment operator, so
    // the rest of the file is skipped; only the first message matters.)
    EXPECT_EQ(r.messages.substr(0, r.messages.find('\n') + 1), "/test.c line 1: syntax error\n");
    EXPECT_FALSE(r.ok);
    // Compiled in the same process right after the failure. Locals left over from q, g, a or b
    // would raise the count after h above 1 or move x away from slot 0. An open function-pointer
    // context would upset $1 and the list of values taken with $(x).
    EXPECT_EQ(body_of("int h(int x) { return (: $1 + $(x) :) ? x : 0; }"),
              "(function h 1 (return (if (fp 261 (+ $1 (local 0)) [(local 0)]) (local 0) 0)))");
}

}  // namespace
