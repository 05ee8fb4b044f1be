// More errors of #if expressions.
// expect-compile-error: /preprocessor/errors/conditions2.c line 8: Missing ) in defined
// expect-compile-error: /preprocessor/errors/conditions2.c line 10: '?' without ':' in #if
// expect-compile-error: /preprocessor/errors/conditions2.c line 12: illegal operator use in #if
// expect-compile-error: /preprocessor/errors/conditions2.c line 14: illegal unary operator in #if
// expect-compile-error: /preprocessor/errors/conditions2.c line 16: missing expression in #if
// expect-compile-error: /preprocessor/errors/conditions2.c line 18: bracket not paired in #if
#if defined(X
#endif
#if 1 ? 2
#endif
#if 1 = 2
#endif
#if @
#endif
#if
#endif
#if (1 + 2
#endif
