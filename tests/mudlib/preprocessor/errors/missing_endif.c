// expect-compile-error: Missing #endif
#if 0
#else
int x;
