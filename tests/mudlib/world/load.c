// Loading, names, cloning and destruction.
#include "/include/test.h"

mixed test_load_names_normalised() {
    object a = load_object("/world/lib//room.c");
    // A doubled slash, a .c ending and a missing leading slash must all lead to one object.
    object b = load_object("world/lib/room");
    CHECK(a);
    CHECK(a == b);
    CHECK_EQ(file_name(a), "/world/lib/room");
    CHECK(find_object("//world/lib/room.c") == a);
    return 1;
}

mixed test_clone_names() {
    object c1 = clone_object("/world/lib/room");
    object c2 = new("/world/lib/room");
    string n1 = file_name(c1), n2 = file_name(c2), base, rest;
    int k1, k2;
    CHECK(sscanf(n1, "/world/lib/room#%d", k1) == 1);
    CHECK(sscanf(n2, "/world/lib/room#%d", k2) == 1);
    // Holds only while nothing else is cloned between the two calls.
    CHECK(k2 == k1 + 1);
    CHECK(clonep(c1));
    CHECK(!clonep(load_object("/world/lib/room")));
    destruct(c1);
    CHECK(!c1);
    // The name was saved before the destruct, as c1 can no longer supply it.
    CHECK(!find_object(n1));
    return 1;
}
