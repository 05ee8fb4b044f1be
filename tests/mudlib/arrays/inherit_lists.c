// shallow_inherit_list (inherit_list) and deep_inherit_list.
#include "/include/test.h"
#define SAME(got, want) CHECK_EQ(save_variable(got), want)
#define LIB "/arrays/lib/"

mixed test_lists() {
    object top = load_object(LIB "inh_top");
    SAME(shallow_inherit_list(top),
         "({\"/arrays/lib/inh_left.c\",\"/arrays/lib/inh_right.c\",\"/arrays/lib/item.c\",})");
    SAME(inherit_list(top), save_variable(shallow_inherit_list(top)));
    // Breadth first; the program inherited on two paths is listed twice.
    SAME(deep_inherit_list(top),
         "({\"/arrays/lib/inh_left.c\",\"/arrays/lib/inh_right.c\",\"/arrays/lib/item.c\","
         "\"/arrays/lib/inh_base.c\",\"/arrays/lib/inh_base.c\",})");
    SAME(shallow_inherit_list(load_object(LIB "inh_base")), "({})");
    SAME(deep_inherit_list(load_object(LIB "inh_base")), "({})");
    // Without an argument: the current object.
    SAME(inherit_list(), "({})");
    return 1;
}

mixed test_deep_list_stops_at_255_names() {
    string *names = deep_inherit_list(load_object(LIB "lat_top"));
    CHECK_EQ(sizeof(names), 255);
    CHECK_EQ(names[0], LIB "lat_a7.c");
    CHECK_EQ(names[7], LIB "lat_b5.c");
    // 254 names cover levels 7 to 1; the 255th is the first of level 0.
    CHECK_EQ(names[253], LIB "lat_b1.c");
    CHECK_EQ(names[254], LIB "lat_a0.c");
    return 1;
}
