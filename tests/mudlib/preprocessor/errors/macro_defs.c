// Bad macro definitions and calls.
#define TWO(a, b) a + b
#define ONE(a) a
#define 1abc 2  // error-here: Invalid macro name
#define BAD-NAME 2  // error-here: Illegal macro symbol
#define ARG(1x) 2  // error-here: Invalid macro argument
#define NOCOMMA(a b) 2  // error-here: Missing ',' in #define parameter list
#define MANY(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25) 1  // error-here: Too many macro arguments

int f() {
    return TWO(1);  // error-here: Wrong number of macro arguments
}
