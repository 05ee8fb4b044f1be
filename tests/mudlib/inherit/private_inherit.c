// A private inherit makes the inherited names private to the inheriting
// program: its own code uses them, programs inheriting it cannot.
#include "/include/test.h"

inherit "/inherit/lib/priv_inh";

mixed test_used_by_the_inheriting_code() {
    CHECK(through() == 11);
    return 1;
}
