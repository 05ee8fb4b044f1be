// At most six errors are reported per file.
// expect-compile-error: Undefined variable 'e1'
// expect-compile-error: Undefined variable 'e6'
// expect-no-message: Undefined variable 'e7'
int f() {
    int r;
    r = e1;
    r = e2;
    r = e3;
    r = e4;
    r = e5;
    r = e6;
    r = e7;
    return r;
}
