// The same program inherited through two paths: two blocks of its globals,
// one definition of each function (the later path's) for every caller.
#pragma warnings
// expect-warning: Redeclaration of global variable 'counter'.
// expect-warning: bump() inherited from both /inherit/lib/base.c (via /inherit/lib/right.c) and /inherit/lib/base.c (via /inherit/lib/left.c); using the definition in /inherit/lib/right.c.
#include "/include/test.h"

inherit "/inherit/lib/left";
inherit "/inherit/lib/right";

mixed test_one_bump_for_both_paths() {
    CHECK(left() == 1);
    CHECK(left() == 2);
    CHECK(right() == 3);
    CHECK(bump() == 4);
    CHECK(base_value() == 5);
    return 1;
}

mixed test_scoped_paths() {
    // Through an inherit path the function runs on that path's globals:
    // left's copy of counter was never touched by the calls above.
    CHECK(left::bump() == 1);
    CHECK(right::bump() == 5);
    return 1;
}
