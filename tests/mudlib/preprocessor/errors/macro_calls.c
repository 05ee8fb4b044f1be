// Macro calls: lines inside a call's arguments are counted, a lone "#" is
// an unknown directive, a parameterised macro needs its "(".
#define G(a, b) a + b
#define H(x) x
int f() {
    int y = G(1,
              2);
    y = 0;
    return after_call;  // error-here: Undefined variable 'after_call'
#  // error-here: Unrecognised # directive
}
int w = H;  // error-here: Missing '(' in macro call
