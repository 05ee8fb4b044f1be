// Tokens of the lexer: numbers, strings, character constants, operators,
// identifiers and reserved words, function-pointer forms, errors.
#include "lex_fixture.h"

TEST_F(LexTest, LexTokenTable) {
    struct Case { const char* src; const char* want; };
    // Some rows are easy to misread. A leading zero does not mean octal here, so 0777 is 777, and
    // numbers too large stop at 2147483647. "(::" splits into "(" and "::", while "( {" joins
    // across blanks. The value of static, 0x2400, includes the 0x400 of protected. A "#" that is
    // not in the first column starts no directive. The word asm yields token 0, which ends the run
    // before y.
    const Case cases[] = {
        {"1..5", "n:1 .. n:5"},
        {"1.5", "r:1.5"},
        {"1.2.3", "n:1 r:2.3"},
        {"0777", "n:777"},
        {"0x1F 0X10", "n:31 n:16"},
        {"0xFFFFFFFF 99999999999", "n:2147483647 n:2147483647"},
        {"12abc", "n:12 id:abc"},
        {"x...y", "id:x ... id:y"},
        {"a.b", "id:a BAD id:b"},
        {"( {", "({"},
        {"(\n[", "(["},
        {"(: :)", "(: : )"},
        {"(::", "( ::"},
        {"= += -= *= /= %= &= |= ^= <<= >>=",
         "asg:95 asg:85 asg:86 asg:92 asg:93 asg:94 asg:87 asg:88 asg:89 asg:90 asg:91"},
        {"< <= > >= << >>", "< ord:50 ord:53 ord:52 << >>"},
        {"! != == && || ++ -- -> :: :", "! != == && || ++ -- -> :: :"},
        {"& | ^ % * + - / ~ ? ; , [ ] { } ( )", "& | ^ % * + - / ~ ? ; , [ ] { } ( )"},
        {"a/*x*/b//c\nd", "id:a id:b id:d"},
        {"int string void mixed buffer float function mapping object",
         "type:4 type:5 type:3 type:1 type:10 type:9 type:8 type:7 type:6"},
        {"static nomask private protected public varargs",
         "mod:0x2400 mod:0x1000 mod:0x200 mod:0x400 mod:0x4000 mod:0x20"},
        {"if else while do for foreach in switch case default break continue return",
         "if else while do for foreach in switch case default break continue return"},
        {"catch class efun inherit new sscanf parse_command time_expression",
         "catch class efun inherit new sscanf parse_command time_expression"},
        {"foo _bar9", "id:foo id:_bar9"},
        {"int x; asm y", "type:4 id:x ; END0"},
        {"x # y", "id:x BAD id:y"},
        {"x\n #define Y", "id:x BAD id:define id:Y"},
    };
    for (const Case& c : cases) {
        // The trace adds the source text to a failure, since all rows share the same check lines.
        SCOPED_TRACE(c.src);
        EXPECT_EQ(tokens(c.src), c.want);
    }
}

TEST_F(LexTest, LexCharacterConstants) {
    struct Case { const char* src; const char* want; const char* err; };
    // Characters are signed, so the byte 0xe9 gives 233 - 256 = -23. Octal 400 is 256, which does
    // not fit a byte, and the result is the code of 'x', 120. An unclosed constant gives 0 and
    // lexing goes on with the rest of the line.
    const Case cases[] = {
        {"'a'", "n:97", ""},
        {"'\xe9'", "n:-23", ""},
        {"'\\n' '\\t' '\\r' '\\b' '\\a' '\\e'", "n:10 n:9 n:13 n:8 n:7 n:27", ""},
        {"'\\\\' '\\'' '\\\"'", "n:92 n:39 n:34", ""},
        {"'\\101' '\\x41' '\\x7f'", "n:65 n:65 n:127", ""},
        {"'\\400'", "n:120", ""},
        {"'a b", "n:0 id:b", "/test.c line 1: Illegal character constant before  b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        lex_result r = lex(c.src);
        EXPECT_EQ(r.tokens, c.want);
        EXPECT_EQ(r.errors, c.err);
    }
}

TEST_F(LexTest, LexEscapeWarningsNeedWarningsPragma) {
    // Five bad escapes, two of them in character constants: values past one byte become 'x', "\xg"
    // has no hex digit and stays "xg", and an unknown escape gives the character itself.
    const char* src = "'\\400' \"\\xg\" '\\q' \"\\777\" \"\\x100\"";
    EXPECT_EQ(tokens(src), "n:120 s:xg n:113 s:x s:x");
    lex_result r = lex(std::string("#pragma warnings\n") + src);
    EXPECT_EQ(r.tokens, "n:120 s:xg n:113 s:x s:x");
    // The text after "before" is the unread input, cut to 20 characters; that is why the second
    // message ends within "\x100".
    EXPECT_EQ(r.errors,
              "/test.c line 2: Warning: Illegal character constant. before ' \"\\xg\" '\\q' \"\\777\" \n"
              "/test.c line 2: Warning: \\x must be followed by a valid hex value; interpreting as 'x' instead. before g\" '\\q' \"\\777\" \"\\x10\n"
              "/test.c line 2: Warning: Unknown \\ escape. before ' \"\\777\" \"\\x100\"\n"
              "/test.c line 2: Warning: Illegal character constant in string. before \" \"\\x100\"\n"
              "/test.c line 2: Warning: Illegal character constant. before \"\n");
}

TEST_F(LexTest, LexStrings) {
    // A backslash before a newline removes both, while a bare newline inside the quotes is kept in
    // the string.
    EXPECT_EQ(tokens("\"a\\tb\" \"x\\\ny\" \"p\nq\""), "s:a\tb s:xy s:p\nq");
    // Source lines stay below the line limit; the newlines are stored.
    std::string ok;
    for (int i = 0; i < 1023; i++) ok += (i % 100 == 99) ? '\n' : 'a';
    EXPECT_EQ(tokens("\"" + ok + "\""), "s:" + ok);
    // One character more is too many. The error also ends the token stream, so y is never
    // returned.
    lex_result r = lex("x \"" + ok + "a\" y");
    EXPECT_EQ(r.tokens, "id:x");
    // Only the fixed start is compared, because the context that follows is part of the long
    // source.
    EXPECT_EQ(r.errors.substr(0, 33), "/test.c line 11: String too long ");
    r = lex("x \"abc");
    EXPECT_EQ(r.tokens, "id:x");
    EXPECT_EQ(r.errors, "/test.c line 1: End of file in string before the end of file\n");
}

TEST_F(LexTest, LexLineCounting) {
    lex_result r = lex("a\n/* x\ny */\n\"s\ns\"\nb\n");
    EXPECT_EQ(r.tokens, "id:a s:s\ns id:b");
    // The source holds six newlines, including one in the comment and one in the string, so
    // counting from 1 ends at 7.
    EXPECT_EQ(r.last_line, 7);
    r = lex("a\nb\n$");
    EXPECT_EQ(r.errors, "/test.c line 3: $var illegal outside of function pointer. before the end of file\n");
}

TEST_F(LexTest, LexComments) {
    lex_result r = lex("#pragma warnings\na /* b /* c */ d");
    EXPECT_EQ(r.tokens, "id:a id:d");
    EXPECT_EQ(r.errors, "/test.c line 2: Warning: /* found in comment. before * c */ d\n");
    r = lex("a /* b\n");
    EXPECT_EQ(r.tokens, "id:a");
    EXPECT_EQ(r.errors, "/test.c line 2: End of file in a comment before the end of file\n");
}

TEST_F(LexTest, LexCarriageReturnWarns) {
    // The carriage return separates nothing and yields no token; with warnings on it is reported
    // once, on the line that it ends.
    lex_result r = lex("#pragma warnings\na\r\nb");
    EXPECT_EQ(r.tokens, "id:a id:b");
    EXPECT_EQ(r.errors, "/test.c line 2: Warning: ^M before the end of line\n");
}

TEST_F(LexTest, LexLongNamesAndLines) {
    // An overlong name ends the stream, so neither the name nor y on the next line is returned.
    lex_result r = lex("x " + std::string(1020, 'a') + "\ny");
    EXPECT_EQ(r.tokens, "id:x");
    EXPECT_EQ(r.errors.substr(0, 30), "/test.c line 1: Line too long ");
    // A line longer than one read is reported and cut.
    r = lex("x" + std::string(3000, ' ') + "y\nz");
    // Unlike an overlong name, this error lets lexing go on, so the tokens after the blanks and on
    // the next line still arrive.
    EXPECT_EQ(r.tokens, "id:x id:y id:z");
    EXPECT_NE(r.errors.find("Line too long."), std::string::npos);
}

// A number text past the longest kept length, then a second ".": the
// text is reported, never read or written past its buffer.
TEST_F(LexTest, LexLongNumberWithTwoDots) {
    // The two endings reach the second dot by different routes: directly after the first dot, and
    // after a fraction digit.
    for (const char* tail : {"..\ny", ".5.\ny"}) {
        lex_result r = lex("x 1" + std::string(1100, '0') + tail);
        EXPECT_EQ(r.tokens, "id:x");
        EXPECT_NE(r.errors.find("line 1: Line too long before "), std::string::npos) << r.errors;
    }
}

TEST_F(LexTest, LexHighBytesAndEndMarker) {
    // Bytes from 0x80 are no letters; 0xFF ends the source.
    lex_result r = lex("a\x80\xe9 b \xff c");
    // Each high byte is one BAD token and raises no report by itself; c lies behind the end marker
    // and is not reached.
    EXPECT_EQ(r.tokens, "id:a BAD BAD id:b");
    EXPECT_EQ(r.errors, "");
}

TEST_F(LexTest, LexDefinedNamesAndIdentifierTable) {
    // The entry is given a meaning by hand, as a declaration in a compiled file would do.
    ident_entry* e = find_or_add_ident("counter", FOA_NEEDS_MALLOC);
    e->global = 3;
    e->meanings++;
    EXPECT_EQ(tokens("counter other"), "dn:counter id:other");
    free_unused_identifiers();
    // After the sweep the same spelling is an ordinary identifier again.
    EXPECT_EQ(tokens("counter"), "id:counter");
}

TEST_F(LexTest, LexFunctionPointerForms) {
    // One name of each kind is prepared so that the short function-pointer form can be checked for
    // locals, globals, functions and efuns.
    ident_entry* loc = find_or_add_ident("lv", FOA_NEEDS_MALLOC);
    loc->local = 2;
    loc->meanings++;
    ident_entry* glob = find_or_add_ident("gv", FOA_NEEDS_MALLOC);
    glob->global = 5;
    glob->meanings++;
    ident_entry* fn = find_or_add_ident("fn", FOA_NEEDS_MALLOC);
    fn->function = 7;
    fn->meanings++;
    ident_entry* ef = find_or_add_perm_ident("test_efun_name");
    ident_entry* both = find_or_add_perm_ident("test_both");
    // Permanent entries outlast the test, so the guard keeps a repeated run from raising the
    // counts again. Both entries are set together, so one flag answers for both.
    if (!(ef->token & IHE_EFUN)) {
        ef->token |= IHE_EFUN;
        ef->efun = 9;
        ef->meanings++;
        both->token |= IHE_EFUN;
        both->efun = 4;
        both->meanings++;
    }
    // The name is already permanent, so this finds the existing entry, which now has an efun and a
    // local meaning at once.
    ident_entry* lb = find_or_add_ident("test_both", 0);
    lb->local = 1;
    lb->meanings++;
    struct Case { const char* src; const char* want; };
    // The index is above the low eight bits: gv gives 5 * 256 + 6 = 1286 and fn gives 7 * 256 + 2
    // = 1794. For test_both the local wins, giving 1 * 256 + 7 = 263 and not the efun's 4 * 256 +
    // 3. A variable followed by a comma, an unknown name or an expression keeps the plain "(:"
    // token.
    const Case cases[] = {
        {"(: lv :)", "nfo:519 : )"},
        {"(: gv :)", "nfo:1286 : )"},
        {"(: fn, 1 :)", "nfo:1794 , n:1 : )"},
        {"(: test_efun_name :)", "nfo:2307 : )"},
        {"(: test_both :)", "nfo:263 : )"},
        {"(: lv, 1 :)", "(: dn:lv , n:1 : )"},
        {"(: unknown :)", "(: id:unknown : )"},
        {"(: return 1 :)", "(: return n:1 : )"},
        {"(: $1 + $2 :)", "(: $0 + $1 : )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(tokens(c.src), c.want);
    }
    // The local meanings are withdrawn by hand, each with its count, so that the permanent entry
    // keeps only its efun meaning.
    loc->local = -1;
    loc->meanings--;
    lb->local = -1;
    lb->meanings--;
}

TEST_F(LexTest, LexParameterErrors) {
    struct Case { const char* src; const char* want; const char* err; };
    // Bad numbers are reported and then clamped: $0 is treated as $1 and $256 as $255, shown as 0
    // and 254 because the value counts from zero. A "$" without a number is returned as a plain
    // character, and only outside a function pointer is that an error.
    const Case cases[] = {
        {"(: $0 :)", "(: $0 : )", "/test.c line 1: In function parameter $num, num must be >= 1. before  :)\n"},
        {"(: $256 :)", "(: $254 : )", "/test.c line 1: only 255 parameters allowed. before  :)\n"},
        {"(: $x :)", "(: $ id:x : )", ""},
        {"$1", "$ n:1", "/test.c line 1: $var illegal outside of function pointer. before 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        lex_result r = lex(c.src);
        EXPECT_EQ(r.tokens, c.want);
        EXPECT_EQ(r.errors, c.err);
    }
}

TEST_F(LexTest, LexParameterCountAndAnonymousContext) {
    // The closing ":)" is left out on purpose, so the function context is still open when the test
    // inspects it.
    write_file("t.c", "(: $3 $1");
    int fd = ::open("t.c", O_RDONLY);
    static char name[] = "t.c";
    current_file = name;
    testing::internal::CaptureStderr();
    start_new_file(fd);
    EXPECT_EQ(yylex(), L_FUNCTION_OPEN);
    // The next checks read through this pointer, so a null value must stop the test here.
    ASSERT_NE(current_function_context, nullptr);
    EXPECT_EQ(yylex(), L_PARAMETER);
    EXPECT_EQ(yylex(), L_PARAMETER);
    // The context keeps the highest parameter seen: $1 after $3 does not lower it.
    EXPECT_EQ(current_function_context->num_parameters, 3);
    // With this marker in place of a count, end_new_file() must still drop the open context, as
    // the null check below shows.
    current_function_context->num_parameters = FUNCTION_CONTEXT_ANONYMOUS;
    end_new_file();
    EXPECT_EQ(current_function_context, nullptr);
    ::close(fd);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    current_file = nullptr;
}

TEST_F(LexTest, LexFunctionPointersNestTen) {
    std::string src;
    // Ten levels are allowed, so the eleventh opening is the one that is reported.
    for (int i = 0; i < 11; i++) src += "(: ";
    lex_result r = lex(src);
    EXPECT_EQ(r.errors, "/test.c line 1: Function pointers nested too deep. before the end of file\n");
}

TEST_F(LexTest, LexSixErrorsThenEnd) {
    lex_result r = lex("$ $ $ $ $ $ $ $ x");
    int reported = 0;
    // Moving on by one after each match keeps find() from returning the same place forever.
    for (size_t p = 0; (p = r.errors.find("$var illegal", p)) != std::string::npos; p++) reported++;
    EXPECT_EQ(reported, 6);
    // The seventh error is not reported; the token stream ends after it.
    EXPECT_EQ(r.tokens, "$ $ $ $ $ $ $");
    EXPECT_TRUE(lex_fatal);
}

TEST_F(LexTest, LexSinglehashInIdentifierIsFatal) {
    // The report is fatal, so not even the part before the "#" comes back as a token.
    lex_result r = lex("ab#c d");
    EXPECT_EQ(r.tokens, "");
    EXPECT_EQ(r.errors, "/test.c line 1: Single '#' in identifier -- use '##' for token pasting before c d\n");
}

TEST_F(LexTest, LexTokenPasting) {
    // Pasting works in plain source, not just in macro bodies. The right-hand name is expanded
    // before it is joined, so foo##B becomes foobee, not fooB.
    EXPECT_EQ(tokens("foo##bar baz"), "id:foobar id:baz");
    EXPECT_EQ(tokens("#define B bee\nfoo##B"), "id:foobee");
    EXPECT_EQ(tokens("a##b##c"), "id:abc");
}

TEST_F(LexTest, LexErrorContextWording) {
    lex_result r = lex("#pragma no_show_error_context\n$1");
    // With the context switched off the message ends after its own text, with no "before" part.
    EXPECT_EQ(r.errors, "/test.c line 2: $var illegal outside of function pointer.\n");
}

TEST_F(LexTest, LexBadInputNeverCrashes) {
    // Random bytes, a megabyte string literal, deep nesting through macros:
    // each ends in errors or tokens, never a crash or a hang.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps, and the fixed seed gives the same bytes in every run, so a
    // failure can be repeated.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 20; round++) {
        std::string junk;
        // The byte is taken from bits 16 to 23, because the low bits of such a generator repeat
        // after short periods.
        for (int i = 0; i < 4000; i++) junk += static_cast<char>(next() >> 16);
        lex_result r = lex(junk);
        // The counter stops at six however much junk follows.
        EXPECT_LE(num_parse_error, 6);
    }
    lex_result r = lex("x = \"" + std::string(1 << 20, 'a') + "\";");
    EXPECT_NE(r.errors.find("Line too long."), std::string::npos);
    EXPECT_LE(num_parse_error, 6);
    // The macros open far more brackets than one would write by hand, so this checks the nesting
    // limit of the condition evaluator.
    r = lex("#define P ((((((((((((((((((((((((((((((((((((((((\n#if P P P P P P P P P P P P P P P P P P P P P P P P P P P P P\n#endif\n");
    EXPECT_EQ(r.errors, "/test.c line 2: Condition too complex in #if before ((((((((((((((((((((\n");
    // The same limit has to hold for chained "?" operators, which nest without any bracket.
    r = lex("#define Q 1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?1?\n"
            "#define R Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q\n"
            "#if R R R\n#endif\n");
    EXPECT_NE(r.errors.find("Condition too complex in #if"), std::string::npos);
}

TEST_F(LexTest, LexDirectiveAfterMacroNameWithoutArguments) {
    lex_result r = lex("#define F(x) x\nF\n#define G 1\nG");
    EXPECT_EQ(r.tokens, "id:F n:1");
    EXPECT_EQ(r.errors, "/test.c line 3: Missing '(' in macro call before #define G 1\n");
}

TEST_F(LexTest, LexFragmentSoupNeverCrashes) {
    // Random mixes of directives, macros, blocks, literals and stray bytes.

    const char* frags[] = {"#define A(x) x##x\n", "#define B A(B)\n", "#define C #\n", "#if ", "#elif ", "#else\n", "#endif\n",
        "#ifdef A\n", "#undef A\n", "@END\n", "END\n", "@@E ", "E;", "\"", "'", "(:", ":)", "$1", "$", "A(", "B", "C", ")", "(", ",",
        "##", "#include \"x.h\"\n", "#include <x.h>\n", "/*", "*/", "//", "\\\n", "\\", "\n", "\xff", "\x01", "\x00", " ", "defined(",
        "efun_defined(", "1", "0x", "09", "1..", ".", "...", "x", "#", "#pragma warnings\n", "#error e\n", "?", ":", "-", "~", "!",
        "/", "%", "0", "__FILE__", "\r", "\t", "@", "@@", "'\\", "\\x", "\\777"};
    int nf = sizeof(frags) / sizeof(frags[0]);
    // The header includes itself, so the include depth limit is what ends it whenever a random
    // source pulls it in.
    write_file("x.h", "#include \"x.h\"\nA(q)\n");
    uint32_t seed = 987;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    for (int round = 0; round < 300; round++) {
        std::string src;
        // Between 0 and 59 fragments are joined, so an empty source can occur as well.
        int n = next() % 60;
        for (int i = 0; i < n; i++) {
            const char* f = frags[next() % nf];
            // The fragment made of a zero byte looks empty as a C string, so it has to be added as
            // a single character.
            if (f[0] == 0) src += '\0'; else src += f;
        }
        // Nothing is compared: the test passes if each run returns, and the token cap bounds the
        // rare long ones.
        lex(src, "test.c", 5000);
    }
}
