// Type errors of expressions.
int f(int i, string s, mapping m, object o) {
    mixed r;
    i = o;              // an object is never reported
    i = s;  // error-here: Bad assignment ( int vs string ).
    r = i == s;  // error-here: == always false because of incompatible types ( int vs string ).
    r = i + m;  // error-here: Invalid argument types to '+' ( int vs mapping )
    r = s % 2;  // error-here: Bad left argument to '%' : "string "
    r = (int)s;  // error-here: Cannot cast string to int
    r = -s;  // error-here: Bad argument to unary '-'
    return 0;
}
