// Errors in #if expressions and misplaced conditionals; each is reported
// with its line and the compilation goes on.
// expect-no-message: not taken
#if 1/0  // error-here: division by 0 in #if
#endif
#if 5 % 0  // error-here: modulo by 0 in #if
#endif
#if 09  // error-here: Condition too complex in #if
#endif
#if defined FOO  // error-here: Missing ( in defined
#endif
#elif 1  // error-here: Unexpected #elif
#endif  // error-here: Unexpected #endif
#if 0
#error not taken
#endif
