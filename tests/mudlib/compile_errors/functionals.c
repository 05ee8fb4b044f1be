// Errors in function pointers.
// expect-compile-error: /compile_errors/functionals.c line 11: Illegal to use local variable in a functional.
// expect-compile-error: /compile_errors/functionals.c line 12: In function parameter $num, num must be >= 1.
// expect-compile-error: /compile_errors/functionals.c line 13: only 255 parameters allowed.
// expect-compile-error: /compile_errors/functionals.c line 14: Illegal to use local variable in functional.
// expect-compile-error: /compile_errors/functionals.c line 16: $var illegal outside of function pointer.
int g;
void f() {
    function p;
    int local;
    p = (: local :);
    p = (: $0 :);
    p = (: $256 :);
    p = (: local + $1 :);
    p = (: g, 1 :);      // a global followed by "," is a comma expression
    p = $1;
}
