// call_other to this object and to another one: visibility by origin,
// missing functions, extra arguments, the array form of the name, and
// the object each kind of function pointer runs in.
#include "/include/test.h"

inherit ("/lang/" "lib/" + "pe") + "er";   // a constant string may be joined

object peer() { return find_object("/lang/lib/peer"); }

int sum3(int a, int b, int c) { return a * 100 + b * 10 + c; }
varargs int count_args(mixed *a...) {
    int n;
    foreach (mixed x in a) n++;
    return n;
}

mixed test_call_other_forms() {
    object p = peer();
    CHECK(p && p != this_object());
    CHECK(p->pub(1, 2) == 12);
    CHECK(call_other(p, "pub", 3, 4) == 34);
    CHECK(call_other("/lang/lib/peer", "pub", 5, 6) == 56);
    CHECK(call_other(this_object(), ({ "sum3", 1, 2 }), 3) == 123);
    CHECK(this_object()->count_args(1, 2, 3, 4) == 4);
    CHECK(this_object()->sum3(1) == 100);         // missing arguments are 0
    CHECK(this_object()->sum3(1, 2, 3, 4) == 123); // extra ones dropped
    return 1;
}

mixed test_missing_and_refused() {
    object p = peer();
    CHECK(p->no_such_function() == 0);
    CHECK(p->stat() == 0 && p->prot() == 0 && p->priv() == 0);
    // From inside the object static and protected functions are callable,
    // private ones are not.
    CHECK(p->call_own_static() == 1);
    CHECK(p->call_own_private() == 0);
    CHECK(this_object()->stat() == 1 && this_object()->prot() == 2);
    return 1;
}

mixed test_call_other_array_of_objects() {
    mixed r = call_other(({ peer(), this_object(), 0 }), "who");
    CHECK(r[0] == peer() && r[1] == this_object() && r[2] == 0);
    return 1;
}

mixed test_each_object_has_its_variables() {
    object p = peer();
    int before = p->get_calls();
    p->pub(0, 0);
    CHECK(p->get_calls() == before + 1);
    CHECK(get_calls() == calls);              // ours are separate
    return 1;
}

mixed test_pointers_run_in_their_owner() {
    object p = peer();
    function add = p->make_adder(100);
    function local = p->make_local_pointer();
    function reader = p->make_global_reader();
    int pc = p->get_calls();
    CHECK(evaluate(add, 1) == 101 + pc);
    CHECK(evaluate(reader) == pc);
    CHECK(evaluate(local, 8) == 78);           // bound 7, then 8, in p
    CHECK(p->get_calls() == pc + 1);
    return 1;
}

mixed test_rebinding() {
    object p = peer();
    function f = p->make_plain();
    function g = bind(f, this_object());
    CHECK(evaluate(g, 21) == 42);
    CHECK(catch(bind(p->make_local_pointer(), this_object())) ==
          "*Illegal to rebind a pointer to a local function.\n");
    CHECK(catch(bind(p->make_global_reader(), this_object())) ==
          "*Illegal to rebind a functional that references globals or local functions.\n");
    CHECK(bind(f, p) == f);
    return 1;
}
