// Bad macro definitions and calls.
// expect-compile-error: /preprocessor/errors/macro_defs.c line 10: Invalid macro name
// expect-compile-error: /preprocessor/errors/macro_defs.c line 11: Illegal macro symbol
// expect-compile-error: /preprocessor/errors/macro_defs.c line 12: Invalid macro argument
// expect-compile-error: /preprocessor/errors/macro_defs.c line 13: Missing ',' in #define parameter list
// expect-compile-error: /preprocessor/errors/macro_defs.c line 14: Too many macro arguments
// expect-compile-error: /preprocessor/errors/macro_defs.c line 17: Wrong number of macro arguments
#define TWO(a, b) a + b
#define ONE(a) a
#define 1abc 2
#define BAD-NAME 2
#define ARG(1x) 2
#define NOCOMMA(a b) 2
#define MANY(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25) 1

int f() {
    return TWO(1);
}
