// A file that ends inside a function.
// expect-compile-error: /compile_errors/truncated.c line 4: syntax error
int f() {
    return 1