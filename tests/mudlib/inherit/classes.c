// Classes of an inherited program keep their names and members here.
#include "/include/test.h"

inherit "/inherit/lib/shape";
inherit "/inherit/lib/cls1";

class shape square() {
    class shape s = make_shape("square", 4);
    return s;
}

mixed test_inherited_class() {
    class shape s = square();
    class c x = new(class c);
    CHECK(s->name == "square" && s->sides == 4);
    s->sides++;
    CHECK(s->sides == 5);
    x->a = 3;
    CHECK(x->a == 3);
    return 1;
}
