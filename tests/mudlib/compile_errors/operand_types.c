// Operand type errors of the other operators.
void f(string s, mapping m, int i, mixed x) {
    mixed r;
    r = s - 1;  // error-here: Invalid types to '-' ( string vs int )
    r = x * s;  // error-here: Bad argument number 2 to '*'
    r = s / i;  // error-here: Invalid types to '/' ( string vs int )
    r = i << s;  // error-here: Bad right argument to '<<' : "string "
    r = m < 1;  // error-here: Bad left argument to '<' : "mapping "
    r = i < s;  // error-here: Arguments to < do not have compatible types : ( int vs string )
}
