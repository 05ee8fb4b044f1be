// More errors of #if expressions.
#if defined(X  // error-here: Missing ) in defined
#endif
#if 1 ? 2  // error-here: '?' without ':' in #if
#endif
#if 1 = 2  // error-here: illegal operator use in #if
#endif
#if @  // error-here: illegal unary operator in #if
#endif
#if  // error-here: missing expression in #if
#endif
#if (1 + 2  // error-here: bracket not paired in #if
#endif
