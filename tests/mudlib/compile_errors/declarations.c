// Declaration errors, each with its line.
// expect-compile-error: /compile_errors/declarations.c line 10: Illegal to declare argument of type void.
// expect-compile-error: /compile_errors/declarations.c line 11: argument of type void must be the only argument.
// expect-compile-error: /compile_errors/declarations.c line 12: Missing type for argument
// expect-compile-error: /compile_errors/declarations.c line 13: Illegal to redeclare local name 'a'
// expect-compile-error: /compile_errors/declarations.c line 14: Illegal to declare global variable of type void.
// expect-compile-error: /compile_errors/declarations.c line 15: "#pragma strict_types" requires type of function
int ok(void) { return 1; }

int f1(int a, void b) { return a; }
int f2(void, int a) { return a; }
int f3(a) { return 1; }
int f4(int a) { int a; return 1; }
void gv;
untyped() { return 1; }
