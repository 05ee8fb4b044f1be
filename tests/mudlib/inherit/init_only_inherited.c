// A program without own initialisers still runs the inherited ones.
#include "/include/test.h"

inherit "/inherit/lib/init";

mixed test_inherited_initialisers_ran() {
    CHECK(iv == 5);
    return 1;
}
