// The preprocessor: macros, conditional compilation, #if expressions,
// pragmas, includes with their line segments, text and array blocks, and
// the predefined macros.
#include "lex_fixture.h"

#include "driver/startup.h"

TEST_F(LexTest, PreprocessMacroExpansion) {
    struct Case { const char* src; const char* want; };
    // The rows cover how arguments are cut and results read again. Commas inside brackets or
    // quotes do not split arguments, and blanks around an argument are dropped. "#x" escapes
    // quotes and backslashes so that the string reads back unchanged. A name is not expanded
    // inside its own expansion, so X gives X + 1 and no loop. The x of 0x1F is not taken for the
    // parameter x. Expanded text joins what follows, so L{ reads as "({".
    const Case cases[] = {
        {"#define A 1\nA", "n:1"},
        {"#define A  x +  y  \nA", "id:x + id:y"},
        {"#define F(a, b) a - b\nF(1, 2)", "n:1 - n:2"},
        {"#define F(a,b) b a\nF( (x , y) , \"p,q\" )", "s:p,q ( id:x , id:y )"},
        {"#define F(a) [a]\nF(  p   q  )", "[ id:p id:q ]"},
        {"#define F(a) a\nF(x /* c */ y\n)", "id:x id:y"},
        {"#define F(x) x\nF ( 3 )", "n:3"},
        {"#define F() 7\nF()", "n:7"},
        {"#define STR(x) #x\nSTR(say \"hi\")", "s:say \"hi\""},
        {"#define STR(x) #x\nSTR(a\\b)", "s:a\\b"},
        {"#define CAT a ## b\nCAT", "id:ab"},
        {"#define CAT(x, y) x ## y\nCAT(foo, bar)", "id:foobar"},
        {"#define AT(x) \"@\" x\nAT(1)", "s:@ n:1"},
        {"#define A B\n#define B 2\nA", "n:2"},
        {"#define ONE 1\n#define ID(x) x\nID(ONE)", "n:1"},
        {"#define X X + 1\nX", "id:X + n:1"},
        {"#define A B\n#define B A\nA B", "id:A id:B"},
        {"#define L (\nL{", "({"},
        {"#define A 1\n#undef A\nA", "id:A"},
        {"#define A 1\n#undef A\n#define A 2\nA", "n:2"},
        {"#define A 1\n#define A 1\nA", "n:1"},
        {"#define Q \"x\"\nQ", "s:x"},
        {"#define E\nE x E", "id:x"},
        {"#define LONG 1 + \\\n 2\nLONG", "n:1 + n:2"},
        {"#define N(x) x 0x1F\nN(5)", "n:5 n:31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(tokens(c.src), c.want);
    }
}

TEST_F(LexTest, PreprocessMacroErrors) {
    struct Case { const char* src; const char* want; const char* err; };
    // A failed definition yields no tokens, while a failed call for lack of brackets or arguments
    // can leave the macro name as an identifier. MAX_INT may be neither redefined nor removed and
    // keeps its value, but __FILE__ can be removed silently. The context reads "end of line" when
    // a newline follows the directive and "end of file" when nothing does.
    const Case cases[] = {
        {"#define 1A x", "", "/test.c line 1: Invalid macro name before the end of file\n"},
        {"#define A+ x", "", "/test.c line 1: Illegal macro symbol before the end of file\n"},
        {"#define F(a b) a", "", "/test.c line 1: Missing ',' in #define parameter list before the end of file\n"},
        {"#define F(1) a", "", "/test.c line 1: Invalid macro argument before the end of file\n"},
        {"#define A ## x", "", "/test.c line 1: '##' at start of macro definition before the end of file\n"},
        {"#define A x ##", "", "/test.c line 1: '##' at end of macro definition before the end of file\n"},
        {"#define F(a) a\nF x", "id:F id:x", "/test.c line 2: Missing '(' in macro call before x\n"},
        {"#define F(a,b) a\nF(1)", "id:F", "/test.c line 2: Wrong number of macro arguments before the end of file\n"},
        {"#define F(a) a\nF(\"x\ny\")\n", "", "/test.c line 2: Newline in string before y\")\n"},
        {"#define F(a) a\nF(1", "", "/test.c line 2: Unexpected end of file before the end of file\n"},
        {"#define MAX_INT 5", "", "/test.c line 1: Illegal to redefine predefined value. before the end of file\n"},
        {"#undef MAX_INT\nMAX_INT", "n:2147483647",
         "/test.c line 1: Illegal to #undef a predefined value. before the end of line\n"},
        {"#undef __FILE__\n__FILE__", "id:__FILE__", ""},
        {"#undef", "", "/test.c line 1: Illegal # command before the end of file\n"},
        {"#ifdef\n#endif", "", "/test.c line 1: Illegal # command before the end of line\n"},
        {"#frobnicate", "", "/test.c line 1: Unrecognised # directive before the end of file\n"},
        {"#", "", "/test.c line 1: Unrecognised # directive before the end of file\n"},
    };
    // The MAX_INT and __FILE__ rows need the predefined macros, which the fixture does not set up
    // itself.
    add_predefines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        lex_result r = lex(c.src);
        EXPECT_EQ(r.tokens, c.want);
        EXPECT_EQ(r.errors, c.err);
    }
    // The predefined macros outlive a single lex() call, so they are freed here to keep them out
    // of other tests.
    free_all_defines();
}

TEST_F(LexTest, PreprocessMacroLimits) {
    std::string params;
    // Builds the names p0 to p24, with a comma before each except the first.
    for (int i = 0; i < 25; i++) params += (i ? ",p" : "p") + std::to_string(i);
    lex_result r = lex("#define F(" + params + ") x");
    EXPECT_EQ(r.errors, "/test.c line 1: Too many macro arguments before the end of file\n");

    std::string args;
    // F takes one parameter, but with 26 arguments the limit is reported first and the wrong count
    // is not.
    for (int i = 0; i < 26; i++) args += i ? ",1" : "1";
    r = lex("#define F(a) a\nF(" + args + ")");
    EXPECT_EQ(r.errors, "/test.c line 2: Maximum macro argument count exceeded before the end of file\n");

    // Continued lines count together against the directive line limit.
    r = lex("#define A " + std::string(600, 'x') + "\\\n" + std::string(600, 'y') + "\nA");
    EXPECT_EQ(r.errors.substr(0, 36), "/test.c line 2: Line too long before");

    // Each of these lines expands 2^16 - 1 macros: past the per-line limit.
    std::string chain;
    for (int i = 0; i < 15; i++)
        chain += "#define X" + std::to_string(i) + " X" + std::to_string(i + 1) + " X" + std::to_string(i + 1) + "\n";
    chain += "#define X15 y\n";
    r = lex(chain + "X0\n");
    EXPECT_EQ(r.errors.substr(0, 43), "/test.c line 17: Too many macro expansions ");
    size_t ys = 0;
    for (size_t p = 0; (p = r.tokens.find("id:y", p)) != std::string::npos; p++) ys++;
    // The range is wide on purpose: it shows that expansion went far but stopped short of 32768,
    // without fixing the exact place.
    EXPECT_GT(ys, 10000u);
    EXPECT_LT(ys, 25000u);
    // Each "id:y" and its blank take five characters, with no blank after the last, so this proves
    // that nothing but y came out.
    EXPECT_EQ(r.tokens.size(), ys * 5 - 1);
    // Recursion through other macros stops where a name is in progress.
    r = lex("#define A B B\n#define B C C\n#define C D D\n#define D A A\nA");
    // Each of the four steps doubles the count, giving 16 names, and every final A stays as it is
    // because A is still being expanded.
    EXPECT_EQ(r.tokens, "id:A id:A id:A id:A id:A id:A id:A id:A id:A id:A id:A id:A id:A id:A id:A id:A");
}

TEST_F(LexTest, PreprocessRedefinitionWarns) {
    lex_result r = lex("#pragma warnings\n#define A 1\n#define A 2\nA");
    // The new value replaces the old one in spite of the warning.
    EXPECT_EQ(r.tokens, "n:2");
    EXPECT_EQ(r.errors, "/test.c line 3: Warning: redefinition of #define A before the end of line\n");
}

TEST_F(LexTest, PreprocessConditionals) {
    struct Case { const char* src; const char* want; };
    // Once a branch has been taken, later #elif and #else parts are skipped, even if their
    // condition is true. Skipped text is searched only for directives, so an unclosed quote in it
    // does no harm, and nested #if blocks are counted so that their #else is not mistaken for the
    // outer one. Blanks may follow the "#".
    const Case cases[] = {
        {"#if 1\na\n#else\nb\n#endif\nc", "id:a id:c"},
        {"#if 0\na\n#else\nb\n#endif\nc", "id:b id:c"},
        {"#if 0\na\n#elif 1\nb\n#elif 1\nc\n#else\nd\n#endif", "id:b"},
        {"#if 0\na\n#elif 0\nb\n#else\nd\n#endif", "id:d"},
        {"#if 1\na\n#elif 1\nb\n#else\nc\n#endif\ne", "id:a id:e"},
        {"#if 0\n#if 1\na\n#else\nb\n#endif\nc\n#else\nd\n#endif", "id:d"},
        {"#if 0\n# if 1\n#  endif\n#else\nd\n#endif", "id:d"},
        {"#define X\n#ifdef X\na\n#endif\n#ifndef X\nb\n#endif", "id:a"},
        {"#ifdef Y\na\n#else\nb\n#endif", "id:b"},
        {"#if 0\n\"unclosed\n#endif\nz", "id:z"},
        {"#if 0 /* comment */\na\n#endif", ""},
        {"#if 1\n#else\n#elif 1\nq\n#endif\nr", "id:r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(tokens(c.src), c.want);
    }
}

TEST_F(LexTest, PreprocessConditionalErrors) {
    struct Case { const char* src; const char* err; };
    // The message tells where the source stopped: in a taken branch, after an #else, or while
    // skipping. The first two of these carry no context text, unlike the reports for a directive
    // without an opening #if.
    const Case cases[] = {
        {"#if 1\na", "/test.c line 2: Missing #else/#elif at the end of the file\n"},
        {"#if 0\n#elif 1\na", "/test.c line 3: Missing #else/#elif at the end of the file\n"},
        {"#if 0\na\n#else\nb", "/test.c line 4: Missing #endif at the end of the file\n"},
        {"#if 0\na", "/test.c line 2: Unexpected end of file while looking for #endif before the end of file\n"},
        {"#elif 1", "/test.c line 1: Unexpected #elif before the end of file\n"},
        {"#endif", "/test.c line 1: Unexpected #endif before the end of file\n"},
        {"#else", "/test.c line 1: Unexpected #else before the end of file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(lex(c.src).errors, c.err);
    }
}

TEST_F(LexTest, PreprocessIfExpressions) {
    ident_entry* ef = find_or_add_perm_ident("test_if_efun");
    // The entry is permanent, so the guard prevents the meaning from being counted twice if the
    // test runs again.
    if (!(ef->token & IHE_EFUN)) {
        ef->token |= IHE_EFUN;
        ef->meanings++;
    }
    // The field taken says which branch must be compiled, which shows the value of the condition
    // as true or false.
    struct Case { const char* expr; bool taken; const char* err; };
    // Values are 32-bit and wrap: 2147483647 + 1 is negative, and the lowest value divided by -1
    // is itself. Shift counts use five bits, so 1 << 33 is 1 << 1, or 2. In 6 & 3 | 8 ^ 1 the
    // parts are 2 and 9, which give 11. Unlike in program text, a leading zero means octal here,
    // so 010 is 8 and 09 stops before the 9. Unknown names count as 0.
    const Case cases[] = {
        {"1 + 2 * 3 == 7", true, ""},
        {"(1 + 2) * 3 == 9", true, ""},
        {"10 - 2 - 3 == 5", true, ""},
        {"7 / 2 == 3 && 7 % 2 == 1", true, ""},
        {"1 << 33 == 2", true, ""},
        {"-8 >> 1 == -4", true, ""},
        {"~0 == -1 && !0 && !!5 == 1 && +3 == 3", true, ""},
        {"(5 || 0) == 1 && (5 && 7) == 1", true, ""},
        {"6 & 3 | 8 ^ 1", true, ""},
        {"1 < 2 && 2 <= 2 && 3 > 2 && 3 >= 3 && 1 != 2", true, ""},
        {"010 == 8 && 0x1f == 31 && 0XA == 10", true, ""},
        {"0 ? 1 : 0", false, ""},
        {"1 ? 2 : 0", true, ""},
        {"-2147483647 - 1 == 0x80000000", true, ""},
        {"(-2147483647 - 1) / -1 == -2147483647 - 1", true, ""},
        {"(-2147483647 - 1) % -1 == 0", true, ""},
        {"2147483647 + 1 < 0", true, ""},
        {"defined(FOO)", true, ""},
        {"defined ( FOO ) && !defined(BAR)", true, ""},
        {"efun_defined(test_if_efun) && !efun_defined(FOO)", true, ""},
        {"FOO == 12", true, ""},
        {"UNKNOWN_NAME", false, ""},
        {"TWICE(3) == 6", true, ""},
        // The error context shows what is left of the condition.
        {"1/0", true, "/test.c line 3: division by 0 in #if before \n"},
        {"5 % 0 == 5", true, "/test.c line 3: modulo by 0 in #if before == 5\n"},
        {"09", false, "/test.c line 3: Condition too complex in #if before 9\n"},
        {"defined FOO", false, "/test.c line 3: Missing ( in defined before FOO\n"},
        {"defined(FOO", false, "/test.c line 3: Missing ) in defined before \n"},
        // After an error the condition is the value evaluated so far.
        {"(1", true, "/test.c line 3: bracket not paired in #if before \n"},
        {"", false, "/test.c line 3: missing expression in #if before \n"},
        {"* 2", false, "/test.c line 3: illegal unary operator in %cif before * 2\n"},
        {"1 = 1", true, "/test.c line 3: illegal operator use in #if before = 1\n"},
        {"1 ? 2", true, "/test.c line 3: '?' without ':' in #if before \n"},
        {"`", false, "/test.c line 3: illegal character in #if before `\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        std::string src = "#define FOO 12\n#define TWICE(x) (x + x)\n#if ";
        src += c.expr;
        src += "\nyes\n#else\nno\n#endif\n";
        lex_result r = lex(src);
        EXPECT_EQ(r.tokens, c.taken ? "id:yes" : "id:no");
        std::string err = c.err;
        // The four characters %cif in an expected text are exchanged for #if before the
        // comparison.
        size_t p = err.find("%cif");
        if (p != std::string::npos) err.replace(p, 4, "#if");
        EXPECT_EQ(r.errors, err);
    }
    // The second 1 is left over after a complete expression. The message names the directive in
    // use, and the value read so far still selects the branch.
    lex_result r = lex("#if 0\n#elif 1 1\nx\n#endif");
    EXPECT_EQ(r.tokens, "id:x");
    EXPECT_EQ(r.errors, "/test.c line 2: Condition too complex in #elif before 1\n");
}

TEST_F(LexTest, PreprocessPragmas) {
    lex_result r = lex("#pragma no_strict_types\n#pragma save_binary\n#pragma optimize\nx");
    // The flags stay readable after the run, because they are reset at the start of a file and not
    // at its end.
    EXPECT_EQ(pragmas, PRAGMA_ERROR_CONTEXT | PRAGMA_SAVE_BINARY | PRAGMA_OPTIMIZE);
    r = lex("#pragma foo");
    EXPECT_EQ(r.errors, "");
    r = lex("#pragma warnings\n#pragma foo\n#pragma no_warnings\n#pragma bar");
    EXPECT_EQ(r.errors, "/test.c line 2: Warning: Unknown #pragma, ignored. before the end of line\n");
    // Every file starts with the default pragmas.
    r = lex("x");
    EXPECT_EQ(pragmas, DEFAULT_PRAGMAS);
}

TEST_F(LexTest, PreprocessEchoErrorWarn) {
    lex_result r = lex("#echo hello  world\n#error bad thing\n#pragma warnings\n#warn careful\nx");
    EXPECT_EQ(r.tokens, "id:x");
    // Echoed text is printed as written, double blank included, without a file name or line
    // number.
    EXPECT_EQ(r.errors,
              "hello  world\n"
              "/test.c line 2: bad thing before the end of line\n"
              "/test.c line 4: Warning: careful before the end of line\n");
    // Only #error counts as an error; #echo and #warn leave the counter alone.
    EXPECT_EQ(num_parse_error, 1);
}

TEST_F(LexTest, PreprocessFileAndDir) {
    // The file is named without a leading slash and both macros add one. __DIR__ keeps everything
    // up to the last slash, so a file at the top gives "/".
    EXPECT_EQ(lex("__FILE__ __DIR__", "std/obj/a.c").tokens, "s:/std/obj/a.c s:/std/obj/");
    EXPECT_EQ(lex("__FILE__ __DIR__", "top.c").tokens, "s:/top.c s:/");
}

TEST_F(LexTest, PreprocessIncludeSearch) {
    write_file("d/inc/a.h", "from_a\n");
    write_file("d/b.h", "from_b\n");
    write_file("sys/s.h", "from_sys\n");
    write_file("other/s.h", "from_other\n");
    write_file("top.h", "from_top\n");
    // Both directories hold an s.h, so the result shows that the list is searched in order. The
    // leading slash is dropped, which makes "/sys" a directory below the scratch root.
    set_inc_list("/sys:other");
    struct Case { const char* src; const char* want; const char* err; };
    // A quoted name is tried next to the including file first and then in the list, while a name
    // in angle brackets uses the list alone, so <b.h> fails. From d/ one ".." is accepted because
    // it stays inside the mudlib, but a second would leave it. A directory is not accepted as a
    // file, and a macro may supply the quoted name.
    const Case cases[] = {
        {"#include \"inc/a.h\"", "id:from_a", ""},
        {"#include \"./inc//a.h\"", "id:from_a", ""},
        {"#include \"../top.h\"", "id:from_top", ""},
        {"#include \"/d/b.h\"", "id:from_b", ""},
        {"#include \"s.h\"", "id:from_sys", ""},
        {"#include <s.h>", "id:from_sys", ""},
        {"#include <b.h>", "", "/d/f.c line 1: Cannot #include b.h before the end of file\n"},
        {"#include \"../../top.h\"", "", "/d/f.c line 1: Cannot #include ../../top.h before the end of file\n"},
        {"#include <../top.h>", "", "/d/f.c line 1: Cannot #include ../top.h before the end of file\n"},
        {"#define H \"inc/a.h\"\n#include H", "id:from_a", ""},
        {"#include inc/a.h", "", "/d/f.c line 1: Missing leading \" or < in #include before the end of file\n"},
        {"#include \"inc/a.h", "", "/d/f.c line 1: Missing trailing \" or > in #include before the end of file\n"},
        {"#include \"inc\"", "", "/d/f.c line 1: Cannot #include inc before the end of file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        // The source lies in d/, so relative includes start from there and not from the root.
        lex_result r = lex(c.src, "d/f.c");
        EXPECT_EQ(r.tokens, c.want);
        EXPECT_EQ(r.errors, c.err);
    }
    // The length is checked before any search, so the report is about the name and not about a
    // file that was not found.
    lex_result r = lex("#include \"" + std::string(925, 'n') + "\"", "d/f.c");
    EXPECT_EQ(r.errors, "/d/f.c line 1: Include name too long. before the end of file\n");
}

TEST_F(LexTest, PreprocessIncludeLinesAndSegments) {
    // The header's third line has a lone "$", whose error shows which file and line the lexer
    // believes it is in.
    write_file("inc.h", "i1\n\n$\n");
    lex_result r = lex("a\n#include \"inc.h\"\nb\n$\n", "m.c");
    EXPECT_EQ(r.tokens, "id:a id:i1 $ id:b $");
    // The second report proves that the name and line count of the main file are restored when the
    // include ends.
    EXPECT_EQ(r.errors,
              "/inc.h line 3: $var illegal outside of function pointer. before the end of line\n"
              "/m.c line 4: $var illegal outside of function pointer. before the end of line\n");
    // Main file lines 1-2, the include (3 lines and its end), then the main
    // file's open segment; the file numbers are string indexes plus one.
    int inc_id = store_prog_string("inc.h") + 1;
    // Storing the same name again gives back its index, so the file number can be computed here.
    // The main file's last segment is still open and does not appear.
    EXPECT_EQ(segments(), "2:0 4:" + std::to_string(inc_id));
    // The length 6 takes in the zero byte that ends the five letters of the name.
    EXPECT_EQ(std::string(mem_block[A_INCLUDES].block, mem_block[A_INCLUDES].current_size),
              std::string("inc.h", 6));
}

TEST_F(LexTest, PreprocessAbsoluteLines) {
    write_file("inc.h", "x\ny\n");
    write_file("t.c", "a\n#include \"inc.h\"\nb\n");
    // The file is opened by hand because the position must be read after each token, while the
    // lexer is still running.
    int fd = ::open("t.c", O_RDONLY);
    static char name[] = "t.c";
    current_file = name;
    start_new_file(fd);
    std::vector<int> lines;
    while (yylex() != -1) lines.push_back(current_absolute_line());
    end_new_file();
    ::close(fd);
    current_file = nullptr;
    // a at 1; the include's x and y at 3 and 4 (after the #include line 2);
    // b follows the include's three absolute lines.
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 4, 6}));
}

TEST_F(LexTest, PreprocessIncludeDepth) {
    write_file("loop.h", "#include \"loop.h\"\n");
    lex_result r = lex("#include \"loop.h\"\nz");
    // Only the deepest level reports, since the refused file is not entered and the others simply
    // end.
    EXPECT_EQ(r.errors, "/loop.h line 1: Maximum include depth exceeded. before the end of line\n");
    // The outer source goes on normally after the error.
    EXPECT_EQ(r.tokens, "id:z");
}

TEST_F(LexTest, PreprocessGlobalInclude) {
    write_file("glob.h", "#define G 42\nfrom_global\n");
    // The setting carries its own quotes, just like the text after #include. The array is static
    // and writable because the configuration stores a plain character pointer to it.
    static char quoted_name[] = "\"glob.h\"";
    config_str[CFG_GLOBAL_INCLUDE_FILE] = quoted_name;
    lex_result r = lex("G\n$");
    // The include is read before the first line of the source, so G is already defined there.
    EXPECT_EQ(r.tokens, "id:from_global n:42 $");
    EXPECT_EQ(r.errors, "/test.c line 2: $var illegal outside of function pointer. before the end of file\n");
    static char missing[] = "\"nothere.h\"";
    config_str[CFG_GLOBAL_INCLUDE_FILE] = missing;
    r = lex("x");
    // A missing global include stops the run before x is read, and the report has no context text.
    EXPECT_EQ(r.tokens, "");
    EXPECT_EQ(r.errors, "/test.c line 1: Cannot #include nothere.h\n");
}

TEST_F(LexTest, PreprocessTextBlocks) {
    struct Case { const char* src; const char* want; };
    // Text is taken as written, quotes and backslashes included, and ends at a line that starts
    // with the terminator as a whole word, so ENDING does not count. The rest of the opening line
    // is dropped, while text after the terminator is lexed as usual. The "@@" form makes one
    // string for each line and wraps them as an array, which is empty if there are no lines.
    const Case cases[] = {
        {"@END\nline one\n \"two\"\\\nEND\nx", "s:line one\n \"two\"\\\n id:x"},
        {"@END rest of line\nEND;", "s:rest of line\n ;"},
        {"@END\nENDING\nEND", "s:ENDING\n"},
        {"@END\nEND", "s:"},
        {"@@END\na\n\"b\"\nEND;", "({ s:a , s:\"b\" } ) ;"},
        {"@@X\nX", "({ } )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(tokens(c.src), c.want);
    }
    lex_result r = lex("@END\nabc\n");
    EXPECT_EQ(r.errors, "/test.c line 3: End of file in text block before the end of file\n");
    r = lex("@@END\nabc\n");
    EXPECT_EQ(r.errors, "/test.c line 3: End of file in array block before the end of file\n");
    // A terminator must follow the "@" at once, so a blank there is an error.
    r = lex("@ x");
    EXPECT_EQ(r.errors, "/test.c line 1: Illegal terminator before  x\n");
    std::string big = "@END\n";
    // Each line adds 91 characters with its newline, so the hundred lines make 9100.
    for (int i = 0; i < 100; i++) big += std::string(90, 'a') + "\n";
    r = lex(big + "END\n");
    EXPECT_EQ(r.errors.substr(0, 52), "/test.c line 91: Text block exceeded maximum length ");
    r = lex("@END\na\nb\nEND\n$");
    EXPECT_EQ(r.errors, "/test.c line 5: $var illegal outside of function pointer. before the end of file\n");
}

TEST_F(LexTest, PreprocessPredefinedMacros) {
    add_predefines();
    lex_result r = lex("__VERSION__ SIZEOFINT MAX_INT __SAVE_EXTENSION__ __CFG_MAX_CALL_DEPTH__ __ARCH__ TARVO HAS_ED");
    // TARVO and HAS_ED are defined with empty text and leave no token, so the list ends with the
    // value of __ARCH__.
    EXPECT_EQ(r.tokens, "s:Kestrin v3.1-kr4.002w n:4 n:2147483647 s:.o n:50 s:Microsoft Windows NT");
    // Predefined names work in conditions as well, both in defined() and by value.
    EXPECT_EQ(tokens("#if defined(__KESTRIN__) && __LARGEST_PRINTABLE_STRING__ == 8192\nok\n#endif"), "id:ok");
    free_all_defines();
}

TEST_F(LexTest, PreprocessPredefinesFromConfiguration) {
    // These settings are shared by the whole process, so their old values are kept for the end of
    // the test.
    char* saved_name = config_str[CFG_MUD_NAME];
    int saved_port = external_port[0].port;
    lpc_predef* saved_list = lpc_predefs;
    static char mud_name[] = "Test \"Mud\"";
    static char flag_a[] = "DEBUG";
    static char flag_b[] = "LEVEL=3";
    static char flag_c[] = "MAX_INT=7";
    // The nodes are built from the last to the first so that each can point to one that already
    // exists; the list then runs a, b, c.
    lpc_predef c{flag_c, nullptr}, b{flag_b, &c}, a{flag_a, &b};
    config_str[CFG_MUD_NAME] = mud_name;
    external_port[0].port = 4000;
    lpc_predefs = &a;
    // The warning comes from add_predefines() itself, outside lex(), so it needs a capture of its
    // own.
    testing::internal::CaptureStderr();
    add_predefines();
    // A command-line definition of a predefined name warns and is replaced
    // by the later built-in value.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "redefinition of #define MAX_INT\n");
    // A flag without "=" is merely defined, while LEVEL=3 is split into a name and a value. The
    // quotes in the mud name survive because the value becomes a proper string literal.
    EXPECT_EQ(tokens("MUD_NAME __PORT__ LEVEL MAX_INT\n#ifdef DEBUG\nd\n#endif"),
              "s:Test \"Mud\" n:4000 n:3 n:2147483647 id:d");
    free_all_defines();
    config_str[CFG_MUD_NAME] = saved_name;
    external_port[0].port = saved_port;
    // The list nodes are local to this function, so the pointer must not keep them after it
    // returns.
    lpc_predefs = saved_list;
}

TEST(PreprocessIncList, BadValuesStopTheDriver) {
    // The call ends the process, so it runs in a child process, whose exit code and error output
    // are then checked.
    EXPECT_EXIT(set_inc_list("/inc:sys/../secret"), testing::ExitedWithCode(255),
                "^'include dirs' must give paths without any '..'\n$");
    EXPECT_EXIT(set_inc_list(""), testing::ExitedWithCode(255),
                "^The config string 'include dirs' must bet set.\n"
                "It should contain a list of all directories to be searched\n"
                "for include files, separated by a ':'.\n$");
    set_inc_list("/inc:/sys/lib:x");
    // The size is checked with ASSERT because the next lines index the list.
    ASSERT_EQ(inc_list_size, 3);
    // A leading slash is removed from each entry, while the slash within "sys/lib" stays.
    EXPECT_STREQ(inc_list[0], "inc");
    EXPECT_STREQ(inc_list[1], "sys/lib");
    EXPECT_STREQ(inc_list[2], "x");
    // This test does not use the fixture, so no TearDown() would free the list.
    free_inc_list();
}
