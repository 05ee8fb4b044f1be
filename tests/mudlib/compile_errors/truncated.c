// A file that ends inside a function.
int f() {
    return 1  // error-here: syntax error