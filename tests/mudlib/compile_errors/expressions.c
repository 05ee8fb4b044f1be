// Type errors of expressions.
// expect-compile-error: /compile_errors/expressions.c line 11: Bad assignment ( int vs string ).
// expect-compile-error: /compile_errors/expressions.c line 12: == always false because of incompatible types ( int vs string ).
// expect-compile-error: /compile_errors/expressions.c line 13: Invalid argument types to '+' ( int vs mapping )
// expect-compile-error: /compile_errors/expressions.c line 14: Bad left argument to '%' : "string "
// expect-compile-error: /compile_errors/expressions.c line 15: Cannot cast string to int
// expect-compile-error: /compile_errors/expressions.c line 16: Bad argument to unary '-'
int f(int i, string s, mapping m, object o) {
    mixed r;
    i = o;              // an object is never reported
    i = s;
    r = i == s;
    r = i + m;
    r = s % 2;
    r = (int)s;
    r = -s;
    return 0;
}
