// Declaration errors of classes and modifier lists.
class c {
    void v;  // error-here: Illegal to declare class member of type void.
}
:  // error-here: modifier list may not be empty.
int *bad = int(int a) { return a; };  // error-here: Reserved type name unexpected.
