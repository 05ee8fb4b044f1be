// private functions and variables of an inherited program stay usable by
// its own code; static and protected ones are callable from here.
#include "/include/test.h"

inherit "/inherit/lib/priv";

mixed test_private_reached_through_own_code() {
    CHECK(open_secret() == 7);
    CHECK(get_hidden() == 3);
    return 1;
}

mixed test_static_and_protected() {
    CHECK(helper() == 4);
    CHECK(prot() == 8);
    return 1;
}
