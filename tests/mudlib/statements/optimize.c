// With the optimize pragma last reads of locals move their values; the
// results must be those of plain copies.
#pragma optimize
#include "/include/test.h"

int *keep;


mixed moved_then_overwritten(mixed x) {
    mixed y;
    y = x;
    x = 5;
    return ({ y, x });
}

mixed test_last_reads() {
    mixed *r = moved_then_overwritten(({ 1, 2 }));
    CHECK(r[0][1] == 2 && r[1] == 5);
    return 1;
}

mixed test_reads_in_loops_and_branches() {
    int x = 3, y, z, i;
    y = x;
    if (y > 1)
        x = 5;
    z = x;
    CHECK(y == 3 && z == 5);
    for (i = 0; i < 3; i++)
        y = x + i;
    CHECK(y == 7 && x == 5);
    return 1;
}

mixed test_self_update() {
    string s = "a";
    int *a = ({ 1 });
    s = s + "b";
    s = s + s;
    a = a + ({ 2 });
    keep = a;
    a = a + ({ 3 });
    CHECK(s == "abab");
    CHECK(a[2] == 3 && keep[1] == 2);
    return 1;
}

mixed test_arguments_passed_on() {
    mapping m = ([ "k" : 1 ]);
    mapping n;
    n = m;
    n["k"] = 2;
    CHECK(m["k"] == 2);   // the same mapping, moved or not
    return 1;
}
