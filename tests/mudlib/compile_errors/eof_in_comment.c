// expect-compile-error: End of file in a comment
int x;
/* never closed
