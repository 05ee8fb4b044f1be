// An own definition overrides the inherited one for every caller, and
// :: reaches the inherited one.
#pragma warnings
// expect-no-message: foo() inherited from both
// expect-warning: who() inherited from both /inherit/lib/b.c and /inherit/lib/a.c
#include "/include/test.h"

inherit "/inherit/lib/a";
inherit "/inherit/lib/b";

int foo() { return 3 + ::foo(); }

mixed test_own_definition_wins() {
    CHECK(foo() == 4);
    CHECK(call_foo() == 4);
    CHECK(a::foo() == 1);
    CHECK(b::foo() == 2);
    return 1;
}
