// Visibility of functions to calls by name from another object, from the
// object itself and from the driver, with modifiers given one by one and
// through the global modifier list.
#include "/include/test.h"

inherit "/lang/lib/peer";

object other() { return find_object("/lang/lib/peer"); }

int plain() { return 1; }
public int open_one() { return 2; }
protected int shielded() { return 3; }
private int hidden_one() { return 4; }

// A call_out runs its function with the driver's origin, which reaches
// private functions too.
private void private_probe(function done) {
    evaluate(done, 1);
}

mixed test_driver_reaches_private(function done) {
    call_out("private_probe", 0, done);
    return WAIT;
}

mixed test_from_another_object() {
    object p = other();
    CHECK(p->call_in(this_object(), "plain") == 1);
    CHECK(p->call_in(this_object(), "open_one") == 2);
    CHECK(p->call_in(this_object(), "shielded") == 0);
    CHECK(p->call_in(this_object(), "hidden_one") == 0);
    CHECK(p->call_in(this_object(), "after_static") == 0);
    CHECK(p->call_in(this_object(), "public_after_static") == 6);
    return 1;
}

mixed test_from_the_object_itself() {
    CHECK(this_object()->shielded() == 3);
    CHECK(this_object()->after_static() == 5);
    CHECK(this_object()->hidden_one() == 0);
    CHECK(hidden_one() == 4);          // a direct call is no call by name
    return 1;
}

// The tests above are called by name, so the global modifier comes last.
static:

int after_static() { return 5; }
public int public_after_static() { return 6; }
