// A prototype followed by an inherit that defines the function: the
// inherited definition is used.
#include "/include/test.h"

int foo();

inherit "/inherit/lib/a";

mixed test_inherited_definition_used() {
    CHECK(foo() == 1);
    return 1;
}
