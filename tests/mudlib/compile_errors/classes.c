// Errors with classes.
// expect-compile-error: /compile_errors/classes.c line 13: Undefined class 'nosuch'
// expect-compile-error: /compile_errors/classes.c line 15: Class 'pt' has no member 'z'
// expect-compile-error: /compile_errors/classes.c line 16: Redefinition of member 'x' in instantiation of class  'pt'
// expect-compile-error: /compile_errors/classes.c line 17: Left argument of -> is not a class
// expect-compile-error: /compile_errors/classes.c line 18: No class in scope has no member 'w'
// expect-compile-error: /compile_errors/classes.c line 20: Illegal to redefine class pt
class pt {
    int x;
    int y;
}
int f(int i, mixed m) {
    class nosuch n;
    class pt p = new(class pt);
    p->z = 1;
    p = new(class pt, x : 1, x : 2);
    i = i->x;
    i = m->w;
}
class pt { int x; }
