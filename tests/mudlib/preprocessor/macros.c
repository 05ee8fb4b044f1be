// Directives, macros with and without parameters, pasting, stringizing,
// conditionals, includes and text blocks.
#include "/include/test.h"
#define TWICE(x) ((x) * 2)
#define ADD3(a, b, c) (a + b + c)
#define PASTE(a, b) a ## b
#define STR(x) #x
#define GONE 1
#undef GONE

#if 1 + 2 * 3 == 7 && (8 >> 1) == 4
// Taken, since 1 + 2 * 3 is 7 and 8 >> 1 is 4.
#define ARITH 1
#else
#define ARITH 0
#endif

#ifdef TWICE
int have_twice = 1;
#else
int have_twice = 0;
#endif

#ifndef GONE
// If GONE were still defined, this variable would be missing and test_conditionals would not
// compile.
int gone_is_gone = 1;
#endif

#if defined(GONE)
int which = 1;
#elif defined(TWICE) && !defined(NOT_DEFINED_ANYWHERE)
// GONE is undefined by now and TWICE is defined, so the first branch fails and this one wins.
int which = 2;
#else
int which = 3;
#endif

#include "lib/inc.h"

int PASTE(pas, ted) = 5;

mixed test_macros() {
    CHECK(TWICE(1 + 2) == 6);
    CHECK(ADD3(1, 2, 3) == 6);
    CHECK(pasted == 5);
    // Quotes in the argument are escaped, so the result is again a valid string literal.
    CHECK(STR(say "hi") == "say \"hi\"");
    CHECK(ARITH == 1);
    return 1;
}

mixed test_conditionals() {
    CHECK(have_twice == 1);
    CHECK(gone_is_gone == 1);
    CHECK(which == 2);
    return 1;
}

mixed test_include_and_file_macros() {
    CHECK(FROM_INCLUDE == 17);
    CHECK(included_function() == 2);
    CHECK(__FILE__ == "/preprocessor/macros.c");
    CHECK(__DIR__ == "/preprocessor/");
    return 1;
}

mixed test_text_blocks() {
    // In a text block each line keeps its newline, the last one too; the array block below drops
    // them. The semicolon behind the terminator ends the statement.
    string s = @END
line one
line two
END;
    string *a = @@END
first
second
END;
    CHECK(s == "line one\nline two\n");
    CHECK(a[0] == "first" && a[1] == "second");
    return 1;
}
