// Type errors with their files and lines.

int x = "a";  // error-here: Type mismatch ( int vs string ) when initializing x

int g(int a) { return a; }

void f1() { int y; y = "s"; }  // error-here: Bad assignment ( int vs string ).

int f2() {
    int z;
    z = g(1, 2);  // error-here: Wrong number of arguments to g
    return nosuch(z);  // error-here: Undefined function nosuch
}

int g(int b) { return b; }  // error-here: Redeclaration of function g.
