// Errors in calls of functions and efuns.
// expect-compile-error: /compile_errors/calls.c line 12: Wrong number of arguments to one
// expect-compile-error: Expected: 1  Got: 2
// expect-compile-error: /compile_errors/calls.c line 13: Undefined function nowhere
// expect-compile-error: /compile_errors/calls.c line 14: Bad type for argument 1 of one ( int vs string )
// expect-compile-error: /compile_errors/calls.c line 15: Too few arguments to find_object
// expect-compile-error: /compile_errors/calls.c line 16: Too many arguments to this_object
// expect-compile-error: /compile_errors/calls.c line 17: Bad argument 1 to efun find_object()
int one(int a) { return a; }
varargs int opt(int a, int b) { return a; }
int f() {
    one(1, 2);
    nowhere();
    one("s");
    find_object();
    this_object(1);
    find_object(5);
    return opt(1);      // a varargs function may get fewer
}
