// More declaration errors.
int twice() { return 1; }
void f() { void x; }  // error-here: Illegal to declare local variable of type void.
int twice() { return 2; }  // error-here: Redeclaration of function twice.
nomask gname;  // error-here: Missing type for global variable declaration
varargs int vv;  // error-here: Illegal to declare varargs variable.
int plus += 1;  // error-here: Only '=' is legal in initializers.
varargs:  // error-here: Illegal modifier 'varargs' in global modifier list.
