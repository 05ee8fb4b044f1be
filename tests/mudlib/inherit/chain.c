// Three levels, each with initialisers: the index space of every level
// leaves out the inherited initialiser functions, and the calls land right.
#include "/include/test.h"

inherit "/inherit/lib/l2";

int z = y + 1;

int h() { return g() + f(); }

mixed test_calls_through_three_levels() {
    CHECK(f() == 3);
    CHECK(g() == 30);          // l1's code reaches l2's f
    CHECK(h() == 33);
    CHECK(l2::f() == 3);
    return 1;
}

mixed test_initialisers_of_every_level() {
    CHECK(get_x() == 1 && get_y() == 2 && z == 3);
    CHECK(x == 1 && y == 2);
    return 1;
}
