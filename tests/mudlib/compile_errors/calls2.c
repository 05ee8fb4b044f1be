// More call and initialiser errors.
int one(int a) { return a; }
void f() {
    mixed *args = ({ 1 });
    efun::nosuch();  // error-here: Unknown efun: nosuch
    one(args...);  // error-here: Illegal to pass a variable number of arguments to non-varargs function one
    this_object(args...);  // error-here: Illegal to pass variable number of arguments to non-varargs efun this_object
}
void g() {
    int x += 1;  // error-here: Only '=' is allowed in initializers.
    string s = 1;  // error-here: Type mismatch ( string vs int ) when initializing s
    for (string t = 2; 0; ) ;  // error-here: Type mismatch ( string vs int ) when initializing.
}
