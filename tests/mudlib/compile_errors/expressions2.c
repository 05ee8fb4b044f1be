// More expression errors.
// expect-compile-error: /compile_errors/expressions2.c line 11: Illegal index to array constant.
// expect-compile-error: /compile_errors/expressions2.c line 12: Divide by zero in constant
// expect-compile-error: /compile_errors/expressions2.c line 13: Modulo by zero constant
// expect-compile-error: /compile_errors/expressions2.c line 14: Illegal lvalue
// expect-compile-error: /compile_errors/expressions2.c line 15: Bad argument 1 to ++x
// expect-compile-error: /compile_errors/expressions2.c line 16: Value indexed has a bad type
mixed h() { return 0; }
int f(int i, string s, object o) {
    mixed r;
    r = ({ 1, 2 })[5];
    r = 1 / 0;
    r = 1 % 0;
    h() = 2;
    ++s;
    r = o[1];
    return 0;
}
