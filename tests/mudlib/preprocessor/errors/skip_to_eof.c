// expect-compile-error: Unexpected end of file while looking for #endif
#if 0
int x;
