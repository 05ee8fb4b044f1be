// Errors in switch statements.
void f(mixed x) {
    switch (x) { case "a": case 0: case 1: break; }  // error-here: Mixed case label list not allowed
    switch (x) {
    case 1:
    default:
        break;
    default:  // error-here: Duplicate default
        break;
    }
    switch (x) {
    case "a".."b": break;  // error-here: String case labels not allowed as range bounds
    }
    switch (x) {
    case 1: break;
    case 1 / 0: break;  // error-here: Division by zero
    case 7 % 0: break;  // error-here: Modulo by zero
    }
    switch (x) {
    default:
    }  // error-here: need case statements in switch/case, not just default:
}
