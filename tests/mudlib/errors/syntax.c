// expect-compile-error: syntax error
int f() { return 1 +; }
