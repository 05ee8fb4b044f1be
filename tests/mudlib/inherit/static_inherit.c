// A static inherit keeps the functions callable from this program.
#include "/include/test.h"

static inherit "/inherit/lib/a";

mixed test_calls_through_static_inherit() {
    CHECK(foo() == 1 && call_foo() == 1);
    return 1;
}
