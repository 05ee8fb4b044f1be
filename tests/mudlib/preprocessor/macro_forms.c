// Macro forms: arguments with parentheses, commas and literals, nested
// calls, self-reference, stringizing, pasting inside and outside bodies,
// continuation lines, redefinition, predefined macros.
#include "/include/test.h"

#define FIRST(a, b) a
#define SECOND(a, b) b
#define TWICE(x) ((x) * 2)
#define STR(x) #x
// Pasting happens before the macro lookup: NUM and BER give NUMBER, which then expands to 7.
#define JOIN(a, b) a ## b
#define OBJECT_PASTE con ## cat
#define LONG_BODY (1 + \
                   2 + \
                   3)
#define NUMBER 7
#define PASS_NAME(m) m
#define SAME 1
// A second definition with the same text is accepted; CHANGED gets a new text and is undefined
// first.
#define SAME 1
#define CHANGED 1
#undef CHANGED
#define CHANGED 2
#define AT_SIGN(x) "@" + STR(x)

int concat = 11;
int loop = 5;
// Defined after the variable, so the declaration above keeps its plain name. Each later loop
// becomes (loop * 2), 5 * 2 = 10.
#define loop (loop * 2)
// Pasting works outside a macro body too: this declares called, which test_pasting reads.
int cal##led = 12;

int f(int a, int b) { return a * 10 + b; }

mixed test_arguments() {
    // The comma inside f(1, 2) does not split the arguments, so a is the whole call: 1 * 10 + 2 =
    // 12.
    CHECK(FIRST(f(1, 2), 3) == 12);
    CHECK(SECOND(",", "(") == "(");
    // A parenthesis in a character literal does not close the call.
    CHECK(SECOND(')', 4) == 4);
    CHECK(TWICE(1 + 2) == 6);
    CHECK(TWICE(
              4) == 8);
    return 1;
}

mixed test_stringizing() {
    CHECK(STR(a\b) == "a\\b");
    // Blanks at both ends are dropped and each inner run shrinks to one.
    CHECK(STR(  many    blanks  ) == "many blanks");
    CHECK(AT_SIGN(q) == "@q");
    return 1;
}

mixed test_pasting() {
    CHECK(JOIN(con, cat) == 11);
    CHECK(OBJECT_PASTE == 11);
    CHECK(called == 12);
    CHECK(JOIN(NUM, BER) == 7);     // the pasted name is a macro again
    return 1;
}

mixed test_self_reference_and_rescanning() {
    CHECK(loop == 10);              // the inner loop is not expanded again
    CHECK(PASS_NAME(NUMBER) == 7);
    CHECK(LONG_BODY == 6);
    CHECK(SAME == 1 && CHANGED == 2);
    return 1;
}

mixed test_predefined() {
    CHECK(MAX_INT == 2147483647 && SIZEOFINT == 4);
    CHECK(__SAVE_EXTENSION__ == ".o" && __SAVE_GZ_EXTENSION__ == ".o.gz");
    CHECK(__CFG_MAX_CALL_DEPTH__ == 50 && __CFG_EVALUATOR_STACK_SIZE__ == 1000);
    CHECK(__CFG_MAX_LOCAL_VARIABLES__ == 25 && __LARGEST_PRINTABLE_STRING__ == 8192);
    CHECK(__ARCH__ == "Microsoft Windows NT" && __COMPILER__ == "gcc");
    CHECK(__VERSION__ == "Kestrin v3.1-kr4.002w");
#if defined(TARVO) && defined(HAS_ED) && defined(HAS_PRINTF) && defined(__PACKAGE_MATH__)
    return 1;
#else
    return "empty predefined macros missing";
#endif
}

#include "lib/inc_file.h"
#include <sys.h>
// The file name of an #include may come from a macro.
#define HEADER "lib/by_macro.h"
#include HEADER
#include "./lib//deeper/../include/sub/dotted.h"

mixed test_includes() {
    CHECK(file_seen_in_include == "/preprocessor/macro_forms.c");
    // sibling_value arrives by a chain: lib/inc_file.h includes deeper/inner.h, which includes
    // ../sibling.h from its own directory.
    CHECK(inner_value == 21 && sibling_value == 22);
    CHECK(sys_value == 23 && more_value == 24);
    CHECK(by_macro_value == 25 && dotted_value == 26);
    return 1;
}

#undef __FILE__
// Must stay below the include of lib/inc_file.h, where file_seen_in_include still needs the real
// path.
#define __FILE__ "mine"

mixed test_file_macro_is_ordinary() {
    CHECK(__FILE__ == "mine");
    return 1;
}
