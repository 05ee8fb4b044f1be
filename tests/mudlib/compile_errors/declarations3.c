// Declaration errors of classes and modifier lists.
// expect-compile-error: /compile_errors/declarations3.c line 6: Illegal to declare class member of type void.
// expect-compile-error: /compile_errors/declarations3.c line 8: modifier list may not be empty.
// expect-compile-error: /compile_errors/declarations3.c line 9: Reserved type name unexpected.
class c {
    void v;
}
:
int *bad = int(int a) { return a; };
