// More operand type errors.
// expect-compile-error: /compile_errors/operand_types2.c line 10: Bad left argument to '+' (function)
// expect-compile-error: /compile_errors/operand_types2.c line 11: Incompatible types for & ( int * vs int ).
// expect-compile-error: /compile_errors/operand_types2.c line 12: Bad argument to ~
// expect-compile-error: /compile_errors/operand_types2.c line 13: != always true because of incompatible types ( int vs string ).
// expect-compile-error: /compile_errors/operand_types2.c line 14: Bad argument 1 to x--
// expect-compile-error: /compile_errors/operand_types2.c line 15: Invalid types to '-' ( int * vs int )
void f(string s, int i, function fn, int *a, string *b) {
    mixed r;
    r = fn + 1;
    r = a & i;
    r = ~s;
    r = i != s;
    s--;
    r = a - i;
    r = a | b;          // two arrays of different types: a mixed array
}
