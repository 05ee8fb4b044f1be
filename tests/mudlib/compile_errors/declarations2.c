// More declaration errors.
// expect-compile-error: /compile_errors/declarations2.c line 9: Illegal to declare local variable of type void.
// expect-compile-error: /compile_errors/declarations2.c line 10: Redeclaration of function twice.
// expect-compile-error: /compile_errors/declarations2.c line 11: Missing type for global variable declaration
// expect-compile-error: /compile_errors/declarations2.c line 12: Illegal to declare varargs variable.
// expect-compile-error: /compile_errors/declarations2.c line 13: Only '=' is legal in initializers.
// expect-compile-error: /compile_errors/declarations2.c line 14: Illegal modifier 'varargs' in global modifier list.
int twice() { return 1; }
void f() { void x; }
int twice() { return 2; }
nomask gname;
varargs int vv;
int plus += 1;
varargs:
