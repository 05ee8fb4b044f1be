// Macro calls: lines inside a call's arguments are counted, a lone "#" is
// an unknown directive, a parameterised macro needs its "(".
// expect-compile-error: /preprocessor/errors/macro_calls.c line 12: Undefined variable 'after_call'
// expect-compile-error: /preprocessor/errors/macro_calls.c line 13: Unrecognised # directive
// expect-compile-error: /preprocessor/errors/macro_calls.c line 15: Missing '(' in macro call
#define G(a, b) a + b
#define H(x) x
int f() {
    int y = G(1,
              2);
    y = 0;
    return after_call;
#
}
int w = H;
