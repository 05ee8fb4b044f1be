// Errors in calls of functions and efuns.
// expect-compile-error: Expected: 1  Got: 2
int one(int a) { return a; }
varargs int opt(int a, int b) { return a; }
int f() {
    one(1, 2);  // error-here: Wrong number of arguments to one
    nowhere();  // error-here: Undefined function nowhere
    one("s");  // error-here: Bad type for argument 1 of one ( int vs string )
    find_object();  // error-here: Too few arguments to find_object
    this_object(1);  // error-here: Too many arguments to this_object
    find_object(5);  // error-here: Bad argument 1 to efun find_object()
    return opt(1);      // a varargs function may get fewer
}
