// Efuns that take a function name and the object to call it in: the
// object may be given by name, but only as one that is already loaded.
#include "/include/test.h"

#define PICKY "/function_pointers/lib/picky"

mixed test_named_object_must_exist() {
    mixed err;
    CHECK(!find_object(PICKY));
    err = catch(filter(({ 1, 2, 3 }), "keep", PICKY));
    CHECK_EQ(err[0..26], "*Bad argument 3 to filter()");
    CHECK(!find_object(PICKY));
    err = catch(map(({ 1 }), "keep", PICKY + ".c"));
    CHECK_EQ(err[0..23], "*Bad argument 3 to map()");
    CHECK(!find_object(PICKY));
    load_object(PICKY);
    CHECK_EQ(listing(filter(({ 1, 2, 3 }), "keep", PICKY)), "2,3");
    CHECK_EQ(listing(filter(({ 1, 2, 3 }), "keep", PICKY + ".c")), "2,3");
    return 1;
}
