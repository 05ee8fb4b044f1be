// expect-compile-error: Missing #else/#elif
#if 1
int x;
