// The inherited initialisers run first, then the own ones in source order.
#include "/include/test.h"

inherit "/inherit/lib/init";

int mine = iv + 1;
int second = mine * 10;

mixed test_initialiser_order() {
    CHECK(iv == 5 && order == 1);
    CHECK(mine == 6);
    CHECK(second == 60);
    return 1;
}
