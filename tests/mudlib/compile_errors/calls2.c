// More call and initialiser errors.
// expect-compile-error: /compile_errors/calls2.c line 11: Unknown efun: nosuch
// expect-compile-error: /compile_errors/calls2.c line 12: Illegal to pass a variable number of arguments to non-varargs function one
// expect-compile-error: /compile_errors/calls2.c line 13: Illegal to pass variable number of arguments to non-varargs efun this_object
// expect-compile-error: /compile_errors/calls2.c line 16: Only '=' is allowed in initializers.
// expect-compile-error: /compile_errors/calls2.c line 17: Type mismatch ( string vs int ) when initializing s
// expect-compile-error: /compile_errors/calls2.c line 18: Type mismatch ( string vs int ) when initializing.
int one(int a) { return a; }
void f() {
    mixed *args = ({ 1 });
    efun::nosuch();
    one(args...);
    this_object(args...);
}
void g() {
    int x += 1;
    string s = 1;
    for (string t = 2; 0; ) ;
}
