// Class values: identity, members as lvalues, classes inside classes,
// arrays of classes, members reached through mixed, run-time errors.
#include "/include/test.h"

class inner {
    int n;
    int *list;
}

class outer {
    string name;
    class inner inside;
    mapping extra;
}

// Returns its argument typed as mixed, so the compiler cannot refuse v(5)->name and the error
// comes at run time, where catch can return its text.
mixed v(mixed x) { return x; }

mixed test_identity_and_sharing() {
    // b takes a's reference while c is a separate value, so the write through b shows in a and
    // leaves c->n at 1.
    class inner a = new(class inner, n : 1), b = a, c = new(class inner, n : 1);
    b->n = 5;
    CHECK(a->n == 5);               // one value, two references
    CHECK(a == b && a != c);
    return 1;
}

mixed test_nested_members() {
    // Members not named in new start at 0: n is never given here, so += 3 yields 3, and extra
    // needs a mapping assigned before a key can be stored.
    class outer o = new(class outer, name : "o", inside : new(class inner, list : ({ 1, 2 })));
    o->inside->n += 3;
    o->inside->list[1] = 7;
    // The list is ({ 1, 7 }) by now, so the append puts 8 at index 2.
    o->inside->list += ({ 8 });
    o->extra = ([]);
    o->extra["k"] = 1;
    CHECK(o->inside->n == 3 && o->inside->list[1] == 7 && o->inside->list[2] == 8);
    CHECK(o->extra["k"] == 1 && o->name == "o");
    o->inside->n++;
    CHECK(o->inside->n == 4);
    return 1;
}

mixed test_collections_of_classes() {
    class inner *all = ({ new(class inner, n : 1), new(class inner, n : 2) });
    mapping by = ([ all[0] : "first" ]);
    int sum;
    foreach (class inner x in all)
        sum += x->n;
    CHECK(sum == 3);
    all[1]->n = 10;
    CHECK(all[1]->n == 10);
    CHECK(by[all[0]] == "first" && by[new(class inner)] == 0);
    return 1;
}

mixed test_member_through_mixed() {
    mixed m = new(class outer, name : "via mixed");
    CHECK(m->name == "via mixed");
    CHECK(catch(v(5)->name) == "*Tried to take a member of something that isn't a class.\n");
    CHECK(catch(v(0)->name) == "*Tried to take a member of something that isn't a class.\n");
    return 1;
}
