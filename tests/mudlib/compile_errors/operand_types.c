// Operand type errors of the other operators.
// expect-compile-error: /compile_errors/operand_types.c line 10: Invalid types to '-' ( string vs int )
// expect-compile-error: /compile_errors/operand_types.c line 11: Bad argument number 2 to '*'
// expect-compile-error: /compile_errors/operand_types.c line 12: Invalid types to '/' ( string vs int )
// expect-compile-error: /compile_errors/operand_types.c line 13: Bad right argument to '<<' : "string "
// expect-compile-error: /compile_errors/operand_types.c line 14: Bad left argument to '<' : "mapping "
// expect-compile-error: /compile_errors/operand_types.c line 15: Arguments to < do not have compatible types : ( int vs string )
void f(string s, mapping m, int i, mixed x) {
    mixed r;
    r = s - 1;
    r = x * s;
    r = s / i;
    r = i << s;
    r = m < 1;
    r = i < s;
}
