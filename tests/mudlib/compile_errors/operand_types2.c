// More operand type errors.
void f(string s, int i, function fn, int *a, string *b) {
    mixed r;
    r = fn + 1;  // error-here: Bad left argument to '+' (function)
    r = a & i;  // error-here: Incompatible types for & ( int * vs int ).
    r = ~s;  // error-here: Bad argument to ~
    r = i != s;  // error-here: != always true because of incompatible types ( int vs string ).
    s--;  // error-here: Bad argument 1 to x--
    r = a - i;  // error-here: Invalid types to '-' ( int * vs int )
    r = a | b;          // two arrays of different types: a mixed array
}
