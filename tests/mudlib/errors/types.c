// Type errors with their files and lines.
// expect-compile-error: /errors/types.c line 8: Type mismatch ( int vs string ) when initializing x
// expect-compile-error: /errors/types.c line 12: Bad assignment ( int vs string ).
// expect-compile-error: /errors/types.c line 16: Wrong number of arguments to g
// expect-compile-error: /errors/types.c line 17: Undefined function nosuch
// expect-compile-error: /errors/types.c line 20: Redeclaration of function g.

int x = "a";

int g(int a) { return a; }

void f1() { int y; y = "s"; }

int f2() {
    int z;
    z = g(1, 2);
    return nosuch(z);
}

int g(int b) { return b; }
