// Errors in #if expressions and misplaced conditionals; each is reported
// with its line and the compilation goes on.
// expect-compile-error: /preprocessor/errors/conditions.c line 10: division by 0 in #if
// expect-compile-error: /preprocessor/errors/conditions.c line 12: modulo by 0 in #if
// expect-compile-error: /preprocessor/errors/conditions.c line 14: Condition too complex in #if
// expect-compile-error: /preprocessor/errors/conditions.c line 16: Missing ( in defined
// expect-compile-error: /preprocessor/errors/conditions.c line 18: Unexpected #elif
// expect-compile-error: /preprocessor/errors/conditions.c line 19: Unexpected #endif
// expect-no-message: not taken
#if 1/0
#endif
#if 5 % 0
#endif
#if 09
#endif
#if defined FOO
#endif
#elif 1
#endif
#if 0
#error not taken
#endif
