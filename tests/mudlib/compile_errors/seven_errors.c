// Six errors are shown (a type error and e1 to e5); the seventh and later
// ones are not.
// expect-no-message: 'e6'
// expect-no-message: 'e7'
int f() {
    int r;
    string s;
    r = s;
    r = e1;  // error-here: Undefined variable 'e1'
    r = e2;
    r = e3;
    r = e4;
    r = e5;  // error-here: Undefined variable 'e5'
    r = e6;
    r = e7;
    r = e8;
    return r;
}
