// Two inherits defining the same function: the later one wins for every
// caller, including the code of the earlier one.
#pragma warnings
// expect-warning: foo() inherited from both /inherit/lib/b.c and /inherit/lib/a.c; using the definition in /inherit/lib/b.c.
#include "/include/test.h"

inherit "/inherit/lib/a";
inherit "/inherit/lib/b";

mixed test_later_inherit_wins() {
    CHECK(foo() == 2);
    CHECK(call_foo() == 2);   // compiled in a.c, reaches b.c's foo
    CHECK(who() == "b");
    CHECK(only_a() == 11);
    return 1;
}

mixed test_scoped_calls() {
    CHECK(a::foo() == 1);
    CHECK(b::foo() == 2);
    CHECK(::foo() == 1);      // the first inherit that has it
    CHECK(a::who() == "a");
    return 1;
}

mixed test_both_variable_blocks() {
    CHECK(va == 10 && vb == 20);
    va = 11;
    CHECK(va == 11 && vb == 20);
    return 1;
}
