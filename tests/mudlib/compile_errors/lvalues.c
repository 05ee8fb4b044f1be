// Assignment targets that are refused.
void f() {
    string s = "abcdef";
    mixed *a = ({ 1, 2 });
    s[0..3][1..2] = "x";  // error-here: Can't do range lvalue of range lvalue.
    s[0..3][1] = 'x';  // error-here: Can't do indexed lvalue of range lvalue.
    (s = "q") = "r";  // error-here: Illegal lvalue, a possible lvalue is (x <assign> y)[a]
    (s[0..1] = "xy")[0] = 'z';  // error-here: Illegal to have (x[a..b] <assign> y) to be the beginning of an lvalue
    (a = ({ 3 }))[0] = 4;        // allowed
}
