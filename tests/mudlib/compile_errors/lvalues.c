// Assignment targets that are refused.
// expect-compile-error: /compile_errors/lvalues.c line 9: Can't do range lvalue of range lvalue.
// expect-compile-error: /compile_errors/lvalues.c line 10: Can't do indexed lvalue of range lvalue.
// expect-compile-error: /compile_errors/lvalues.c line 11: Illegal lvalue, a possible lvalue is (x <assign> y)[a]
// expect-compile-error: /compile_errors/lvalues.c line 12: Illegal to have (x[a..b] <assign> y) to be the beginning of an lvalue
void f() {
    string s = "abcdef";
    mixed *a = ({ 1, 2 });
    s[0..3][1..2] = "x";
    s[0..3][1] = 'x';
    (s = "q") = "r";
    (s[0..1] = "xy")[0] = 'z';
    (a = ({ 3 }))[0] = 4;        // allowed
}
