// Errors of #define, #undef, #error and unknown directives.
// expect-compile-error: /preprocessor/errors/directives.c line 9: Illegal to #undef a predefined value.
// expect-compile-error: /preprocessor/errors/directives.c line 10: Illegal to redefine predefined value.
// expect-compile-error: /preprocessor/errors/directives.c line 11: Unrecognised # directive
// expect-compile-error: /preprocessor/errors/directives.c line 12: '##' at start of macro definition
// expect-compile-error: /preprocessor/errors/directives.c line 13: '##' at end of macro definition
// expect-compile-error: /preprocessor/errors/directives.c line 14: stop here
int ok;
#undef MAX_INT
#define SIZEOFINT 8
#frobnicate
#define P1 ## a
#define P2 a ##
#error stop here
