// world/shadow.cpp - putting shadows into chains and taking them out.
#include "world/shadow.h"

#include "values/object.h"

// Walks, extends and cuts doubly linked shadow chains; add_shadow attaches through
// outermost_shadow, so a new shadow lands on top whichever member it is given.
object* outermost_shadow(object* ob) {
    while (ob->shadowed_by)
        ob = ob->shadowed_by;
    return ob;
}

object* add_shadow(object* sh, object* ob) {
    object* top = outermost_shadow(ob);
    top->shadowed_by = sh;
    sh->shadowing = top;
    return top;
}

bool unlink_shadow(object* ob) {
    object* front = ob->shadowed_by;
    object* behind = ob->shadowing;
    if (!front && !behind)
        return false;
    // With B shadowing A and C shadowing B, removing B leaves C shadowing A.
    if (front)
        front->shadowing = behind;
    if (behind)
        behind->shadowed_by = front;
    ob->shadowing = ob->shadowed_by = nullptr;
    return true;
}
