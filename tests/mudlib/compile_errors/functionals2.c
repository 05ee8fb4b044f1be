// More function pointer errors.
// expect-compile-error: /compile_errors/functionals2.c line 8: $var illegal inside anonymous function pointer.
// expect-compile-error: /compile_errors/functionals2.c line 9: Anonymous varargs functions aren't implemented
// expect-compile-error: /compile_errors/functionals2.c line 10: Too many arguments to this_object
void f() {
    function p;
    int x;
    p = function(int a) { return $1; };
    p = function(int a, int *b...) { return a; };
    p = (: this_object, 1 :);
}
