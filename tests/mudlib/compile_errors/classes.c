// Errors with classes.
class pt {
    int x;
    int y;
}
int f(int i, mixed m) {
    class nosuch n;  // error-here: Undefined class 'nosuch'
    class pt p = new(class pt);
    p->z = 1;  // error-here: Class 'pt' has no member 'z'
    p = new(class pt, x : 1, x : 2);  // error-here: Redefinition of member 'x' in instantiation of class  'pt'
    i = i->x;  // error-here: Left argument of -> is not a class
    i = m->w;  // error-here: No class in scope has no member 'w'
}
class pt { int x; }  // error-here: Illegal to redefine class pt
