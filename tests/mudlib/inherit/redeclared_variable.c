// A global declared again hides the inherited one here; the inherited code
// keeps its own.
#pragma warnings
// expect-warning: Redeclaration of global variable 'plain_var'.
#include "/include/test.h"

inherit "/inherit/lib/nmvar";

int plain_var = 20;

mixed test_both_exist() {
    CHECK(plain_var == 20);
    CHECK(locked_var == 1);
    return 1;
}
