// Declarations: functions against prototypes, locals and scopes, classes,
// calls of functions and efuns, function pointers.
#include "grammar_fixture.h"

namespace {

using DeclTest = GrammarTest;

TEST_F(DeclTest, FunctionRedefinitions) {
    // An empty message string means the source must compile silently: a prototype followed by a
    // matching definition is no redefinition, while a different number of arguments only draws a
    // warning.
    struct { const char* src; const char* messages; } cases[] = {
        {"void f() { }\nvoid f() { }\n", "/test.c line 2: Redeclaration of function f.\n"},
        {"void f();\nvoid f() { }\nvoid g() { f(); }\n", ""},
        {"int f(int a);\nint f(int a, int b) { return a; }\n",
         "/test.c line 2: Warning: Number of arguments disagrees with previous definition.\n"},
    };
    for (auto& c : cases) {
        compile_result r = compile(std::string("#pragma warnings\n") + c.src, false);
        std::string want = c.messages;
        // The pragma line shifts every line by one.
        for (size_t p = want.find("line "); p != std::string::npos; p = want.find("line ", p + 1)) {
            // Reads the number after "line ", which is 5 characters long; atoi stops at the colon
            // or space that follows.
            int n = std::atoi(want.c_str() + p + 5);
            want.replace(p + 5, std::to_string(n).size(), std::to_string(n + 1));
        }
        EXPECT_EQ(r.messages, want) << c.src;
    }
}

TEST_F(DeclTest, TooManyLocals) {
    std::string src = "void f() {\n";
    for (int i = 0; i < 26; i++)
        src += "{ int a" + std::to_string(i) + "; a" + std::to_string(i) + " = 1; }\n";
    src += "}\n";
    compile_result r = compile(src, false);
    // Locals of finished inner blocks still count: the 26th is refused.
    EXPECT_EQ(r.messages.substr(0, r.messages.find('\n')), "/test.c line 27: Too many local variables");
}

TEST_F(DeclTest, UnusedLocalIsReportedOnceAtTheEndOfItsScope) {
    compile_result r = compile("void f() {\n  { int a;\n  }\n  return;\n}\n");
    EXPECT_EQ(r.messages, "/test.c line 4: Warning: Unused local variable 'a'\n");
}

TEST_F(DeclTest, Classes) {
    // Members are filled in declaration order: x is not named and gets 0, y gets 2. That is also
    // why p->y reads member 1.
    EXPECT_EQ(body_of("class point { int x; int y; }\n"
                      "int f() { class point p = new(class point, y: 2); return p->y; }"),
              "(function f 1 (seq ((void)assign_local 0 (new_class 0 (seq 0 2))) (return (member 1 (local 0)))))");
    // Without any initialiser a separate node is built instead of a list of zeros.
    EXPECT_EQ(body_of("class point { int x; }\nmixed f() { return new(class point); }"),
              "(function f 0 (return (new_empty_class 0)))");
    // Repeating a class with identical members is accepted, but a changed member type is not. With
    // a mixed value the class is found through the member name, so a name that two classes share
    // is ambiguous and one that none has is an error.
    struct { const char* src; const char* messages; } cases[] = {
        {"class a { int x; }\nclass a { string x; }\n", "/test.c line 2: Illegal to redefine class a\n"},
        {"class a { int x; }\nclass a { int x; }\n", ""},
        {"class a { void x; }\n", "/test.c line 1: Illegal to declare class member of type void.\n"},
        {"class a { int x; }\nvoid f() { mixed m = new(class a, x: 1, x: 2); }\n",
         "/test.c line 2: Redefinition of member 'x' in instantiation of class  'a'\n"},
        {"void f() { mixed m = new(class nope); }\n", "/test.c line 1: Undefined class 'nope'\n"},
        {"void f() { int i; i->x; }\n", "/test.c line 1: Left argument of -> is not a class\n"},
        {"class a { int x; }\nclass b { int y; int x; }\nvoid f(mixed m) { m->x = 1; }\n",
         "/test.c line 3: More than one class in scope has member 'x'; use a cast to disambiguate\n"},
        {"void f(mixed m) { m->zz = 1; }\n", "/test.c line 1: No class in scope has no member 'zz'\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(compile(c.src, false).messages, c.messages) << c.src;
}

TEST_F(DeclTest, TooManyClasses) {
    std::string src;
    for (int i = 0; i < 65; i++)
        src += "class c" + std::to_string(i) + " { int x; }\n";
    EXPECT_EQ(compile(src, false).messages, "/test.c line 65: Too many classes, max is 64.\n");
}

TEST_F(DeclTest, EfunCalls) {
    // The omitted argument is filled in with a call of this_object.
    EXPECT_EQ(body_of("object *f() { return all_inventory(); }"),
              "(function f 0 (return (efun all_inventory [(efun this_object [])])))");
    // As a statement the call stands alone; where its value is used, as in the next check, the
    // node is marked +0 because write itself returns nothing.
    EXPECT_EQ(body_of("void f() { write(\"x\"); }"), "(function f 0 (seq (efun write [\"x\"]) (return -)))");
    EXPECT_EQ(body_of("mixed f() { return write(\"x\"); }"), "(function f 0 (return (efun write+0 [\"x\"])))");
    // An int where only a float is taken is converted at compile time.
    EXPECT_EQ(body_of("float f(int i) { return cos(1) + cos(i); }"),
              "(function f 1 (return (+ (efun cos [r1]) (efun cos [(efun to_float [(local 0)])]))))");
    // An expanded array guarantees no particular number of arguments, so write(a...) fails the
    // minimum count, while write(1, 2) exceeds the maximum.
    struct { const char* src; const char* messages; } cases[] = {
        {"void f() { write(1, 2); }\n", "/test.c line 1: Too many arguments to write\n"},
        {"void f() { int *a; write(a...); }\n", "/test.c line 1: Too few arguments to write\n"},
        {"void f() { capitalize(1); }\n", "/test.c line 1: Bad argument 1 to efun capitalize()\n"},
        {"void f() { efun::nosuch(); }\n", "/test.c line 1: Unknown efun: nosuch\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(compile(c.src, false).messages, c.messages) << c.src;
}

TEST_F(DeclTest, CallsOfProgramFunctions) {
    // The two calls of the undefined g give a single message, so the name is reported only once.
    // In the silent case the trailing int *b... takes both the 2 and the 3.
    struct { const char* src; const char* messages; } cases[] = {
        {"void g(int a) { }\nvoid f() { g(\"s\"); }\n",
         "/test.c line 2: Bad type for argument 1 of g ( int vs string )\n"},
        {"void g(int a) { }\nvoid f() { int *x; g(x...); }\n",
         "/test.c line 2: Illegal to pass a variable number of arguments to non-varargs function g\n"},
        {"void g(int a, int *b...) { }\nvoid f() { g(1, 2, 3); }\n", ""},
        {"void f() { g(); g(); }\n", "/test.c line 1: Undefined function g\n"},
        {"void f() { ::g(); }\n", "/test.c line 1: No such inherited function ::g\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(compile(c.src, false).messages, c.messages) << c.src;
}

TEST_F(DeclTest, FunctionPointers) {
    // The number packs the kind of pointer, 3, in the low byte and the efun's row above it. The
    // row is looked up because it depends on the efun table.
    EXPECT_EQ(body_of("mixed f() { return (: write, \"x\" :); }"),
              "(function f 0 (return (fp " + std::to_string(3 | (lookup_efun_row("write") << 8)) + " - [\"x\"])))");
    // The value of $(y) is captured when the pointer is made: the list in brackets reads f's local
    // 0, and the body then reads the captured value as its own local 0.
    EXPECT_EQ(body_of("mixed f(int y) { return (: $1 + $(y) :); }"),
              "(function f 1 (return (fp 261 (+ $1 (local 0)) [(local 0)])))");
    EXPECT_EQ(body_of("int g;\nmixed f() { return (: g :); }"),
              "(function f 0 (return (fp 69 (global 0) [])))");
    // A function with named parameters gets a frame of its own, so its a is local 0 there,
    // independent of f.
    EXPECT_EQ(body_of("mixed f() { return function(int a) { return a; }; }"),
              "(function f 0 (return (anon 1 0 (return (local 0)))))");
    // The two messages about locals differ by one word: "a functional" is for a pointer made of
    // the local alone, "functional" for a local inside an expression.
    struct { const char* src; const char* messages; } cases[] = {
        {"void f() { int x; mixed p = (: x :); }\n", "/test.c line 1: Illegal to use local variable in a functional.\n"},
        {"void f() { int x; mixed p = (: x + $1 :); }\n", "/test.c line 1: Illegal to use local variable in functional.\n"},
        {"void f() { mixed p = int(int a) { }; }\n", "/test.c line 1: Reserved type name unexpected.\n"},
        {"void f() { mixed p = function(int a...) { }; }\n",
         "/test.c line 1: Anonymous varargs functions aren't implemented\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(compile(c.src, false).messages, c.messages) << c.src;
}

TEST_F(DeclTest, Lvalues) {
    EXPECT_EQ(body_of("void f(string s) { s[1..2] = \"x\"; }"),
              "(function f 1 (seq ((void)assign \"x\" (nn_range_lvalue 1 2 (local_lvalue 0))) (return -)))");
    // An open range is given an end of 1 counted from the back, so a[1..] is handled like
    // a[1..<1].
    EXPECT_EQ(body_of("void f(mixed *a) { a[1..] = ({}); }"),
              "(function f 1 (seq ((void)assign (aggregate 0 []) (nr_range_lvalue 1 1 (local_lvalue 0))) (return -)))");
    // Indexing the result of an assignment is allowed, and the inner assignment becomes the base
    // of the index. Assigning to the bare (a = b) is refused in the cases below.
    EXPECT_EQ(body_of("void f(mixed *a, mixed b) { (a = b)[0] = 1; }"),
              "(function f 2 (seq ((void)assign 1 (index_lvalue 0 (assign (efun119 (local 1) 8) (local_lvalue 0)))) (return -)))");
    struct { const char* src; const char* messages; } cases[] = {
        {"void f(mixed a) { a[1..2][0] = 1; }\n", "/test.c line 1: Can't do indexed lvalue of range lvalue.\n"},
        {"void f(mixed a, mixed b) { (a = b) = 1; }\n",
         "/test.c line 1: Illegal lvalue, a possible lvalue is (x <assign> y)[a]\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(compile(c.src, false).messages, c.messages) << c.src;
}

TEST_F(DeclTest, DiscardedValues) {
    // When the result is not used, the operators take forms that leave no value: i++ becomes
    // inc(x) and += has a void variant. In the third check -= has none, so its value is popped.
    EXPECT_EQ(body_of("void f() { int i; i++; }"), "(function f 1 (seq (inc(x) (local_lvalue 0)) (return -)))");
    EXPECT_EQ(body_of("void f() { int i; i += 2; }"), "(function f 1 (seq ((void)+= 2 (local_lvalue 0)) (return -)))");
    EXPECT_EQ(body_of("void f() { int i; i -= 2; }"), "(function f 1 (seq (pop (-= 2 (local_lvalue 0))) (return -)))");
}

TEST_F(DeclTest, TypeRules) {
    struct { const char* src; const char* messages; } cases[] = {
        {"void f() { int x; x = 1 + ({}); }\n", "/test.c line 1: Invalid argument types to '+' ( int vs mixed * )\n"},
        {"void f(function g) { mixed x; x = g + 1; }\n", "/test.c line 1: Bad left argument to '+' (function)\n"},
        {"void f(string s) { int x; x = s - 1; }\n", "/test.c line 1: Invalid types to '-' ( string vs int )\n"},
        {"void f(string s) { int x; x = s % 2; }\n", "/test.c line 1: Bad left argument to '%' : \"string \"\n"},
        {"void f(string s, int i) { int x; x = s == i; }\n",
         "/test.c line 1: == always false because of incompatible types ( string vs int ).\n"},
        {"void f(object o) { int x; x = o < 1; }\n", "/test.c line 1: Bad left argument to '<' : \"object \"\n"},
        {"void f(string s) { int x; x = s < 1; }\n",
         "/test.c line 1: Arguments to < do not have compatible types : ( string vs int )\n"},
        {"void f(string s) { s++; }\n", "/test.c line 1: Bad argument 1 to x++\n"},
        {"void f(string s) { int x; x = ~s; }\n", "/test.c line 1: Bad argument to ~\n"},
        {"void f(string s) { mixed x; x = -s; }\n", "/test.c line 1: Bad argument to unary '-'\n"},
        {"void f(mapping m) { mixed x; x = m[<1]; }\n", "/test.c line 1: Illegal index for mapping.\n"},
        {"void f(object o) { mixed x; x = o[1]; }\n", "/test.c line 1: Value indexed has a bad type : \"object \"\n"},
        {"void f(int *a) { mixed x; x = a[\"s\"]; }\n", "/test.c line 1: Bad type of index\n"},
        {"void f(int a) { mixed x; x = a[1..2]; }\n",
         "/test.c line 1: Bad type of argument used for range: \"int \"\n"},
        {"void f() { mixed x; x = 1 ? 2 : \"a\"; }\n", ""},
        {"void f(int *a) { mixed x; x = a | ({ \"s\" }); }\n", ""},
        {"void f(int *a) { mixed x; x = a | 1; }\n", "/test.c line 1: Incompatible types for | ( int * vs int ).\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(compile(c.src, false).messages, c.messages) << c.src;
}

}  // namespace

namespace {

TEST_F(DeclTest, ParametersInsideAnonymousFunctionsAreRefused) {
    compile_result r = compile("mixed f() { return function(int a) { return $1; }; }\n", false);
    // Only searched for, so other messages caused by the same error do not matter.
    EXPECT_NE(r.messages.find("$var illegal inside anonymous function pointer."), std::string::npos) << r.messages;
    // Naming the efun with its prefix gives the same number as the plain name does; the list is
    // empty because no argument is bound.
    EXPECT_EQ(body_of("mixed f() { return (: efun::write :); }"),
              "(function f 0 (return (fp " + std::to_string(3 | (lookup_efun_row("write") << 8)) + " - [])))");
}

}  // namespace

namespace {

TEST_F(DeclTest, FunctionNamesBeyondTheIdentifierRangeAreRefused) {
    // Every unknown name called makes a function def; def numbers must fit
    // the identifier table's 16-bit slots.
    std::string src = "#pragma no_strict_types\n";
    // Counts on across all the functions so that no name repeats: 34 bodies with 1000 calls each
    // make 34000 distinct unknown names, more than the 32768 that fit.
    int n = 0;
    for (int f = 0; f < 34; f++) {
        src += "g" + std::to_string(f) + "() {\n";
        for (int i = 0; i < 1000; i++)
            src += "h" + std::to_string(n++) + "();\n";
        src += "}\n";
    }
    // No h function is ever defined, so the calls alone have to reach the limit, and the compiler
    // must stop with an error instead of letting the numbers wrap.
    compile_result r = compile(src, false, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.messages.find("Too many functions"), std::string::npos) << r.messages.substr(0, 300);
}

}  // namespace
