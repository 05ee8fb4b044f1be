// A lexical error lets the compilation go on.
int f() {
    int c;
    c = 'ab';  // error-here: Illegal character constant
    return c;
}
int g() {
    return later;  // error-here: Undefined variable 'later'
}
