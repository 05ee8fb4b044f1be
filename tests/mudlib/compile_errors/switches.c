// Errors in switch statements.
// expect-compile-error: /compile_errors/switches.c line 9: Mixed case label list not allowed
// expect-compile-error: /compile_errors/switches.c line 14: Duplicate default
// expect-compile-error: /compile_errors/switches.c line 18: String case labels not allowed as range bounds
// expect-compile-error: /compile_errors/switches.c line 22: Division by zero
// expect-compile-error: /compile_errors/switches.c line 23: Modulo by zero
// expect-compile-error: /compile_errors/switches.c line 27: need case statements in switch/case, not just default:
void f(mixed x) {
    switch (x) { case "a": case 0: case 1: break; }
    switch (x) {
    case 1:
    default:
        break;
    default:
        break;
    }
    switch (x) {
    case "a".."b": break;
    }
    switch (x) {
    case 1: break;
    case 1 / 0: break;
    case 7 % 0: break;
    }
    switch (x) {
    default:
    }
}
