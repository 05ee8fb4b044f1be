// A diamond where one path overrides: the later inherit's definition
// (the base one, reached through right2) wins for every caller.
#include "/include/test.h"

inherit "/lang/lib/left2";
inherit "/lang/lib/right2";

mixed test_later_path_wins() {
    CHECK(which() == "base2");
    CHECK(left2::which() == "left2" && right2::which() == "base2");
    return 1;
}

mixed test_each_path_has_its_globals() {
    CHECK(left2::bump() == 1 && left2::bump() == 2);
    CHECK(right2::bump() == 1);
    CHECK(bump() == 2);              // the winning definition: right2's copy
    return 1;
}
