// A lexical error lets the compilation go on.
// expect-compile-error: /compile_errors/lexical.c line 6: Illegal character constant
// expect-compile-error: /compile_errors/lexical.c line 10: Undefined variable 'later'
int f() {
    int c;
    c = 'ab';
    return c;
}
int g() {
    return later;
}
