// Declaration errors, each with its line.
int ok(void) { return 1; }

int f1(int a, void b) { return a; }  // error-here: Illegal to declare argument of type void.
int f2(void, int a) { return a; }  // error-here: argument of type void must be the only argument.
int f3(a) { return 1; }  // error-here: Missing type for argument
int f4(int a) { int a; return 1; }  // error-here: Illegal to redeclare local name 'a'
void gv;  // error-here: Illegal to declare global variable of type void.
untyped() { return 1; }  // error-here: "#pragma strict_types" requires type of function
