// allocate in its three forms, allocate_buffer, and sizeof over every type
// (strlen and strwidth are the same routine).
#include "/include/test.h"
#define SAME(got, want) CHECK_EQ(save_variable(got), want)

class point { int x; int y; }

mixed test_allocate_forms() {
    mixed *a, *shared;
    SAME(allocate(0), "({})");
    SAME(allocate(3), "({0,0,0,})");
    SAME(allocate(3, "x"), "({\"x\",\"x\",\"x\",})");
    SAME(allocate(3, (: $1 * 2 :)), "({0,2,4,})");
    // A value is copied by reference: one array behind every element.
    a = allocate(3, ({ }));
    CHECK(a[0] == a[1] && a[1] == a[2]);
    shared = allocate(2, ({ 1 }));
    shared[0][0] = 5;
    CHECK_EQ(shared[1][0], 5);
    // Each call of the function answers for its own index.
    SAME(allocate(4, (: ({ $1 }) :)), "({({0,}),({1,}),({2,}),({3,}),})");
    return 1;
}

mixed test_allocate_limits() {
    mixed *a;
    CHECK_EQ(catch(allocate(-1)), "*Illegal array size.\n");
    CHECK_EQ(catch(allocate(15001)), "*Illegal array size.\n");
    CHECK_EQ(catch(allocate(15001, 1)), "*Illegal array size.\n");
    a = allocate(15000, 7);
    CHECK_EQ(sizeof(a), 15000);
    CHECK_EQ(a[14999], 7);
    return 1;
}

int calls;
int fail_at_two(int i) {
    calls++;
    if (i == 2)
        throw("two");
    return i;
}

mixed test_allocate_function_that_errors() {
    calls = 0;
    CHECK_EQ(catch(allocate(5, (: fail_at_two :))), "two");
    CHECK_EQ(calls, 3);
    return 1;
}

mixed test_sizeof_every_type() {
    mixed *cases = ({
        ({ ({ 1, 2, 3 }), 3 }), ({ ({ }), 0 }), ({ "hello", 5 }), ({ "", 0 }),
        ({ ([ 1 : 2, 3 : 4 ]), 2 }), ({ ([ ]), 0 }), ({ allocate_buffer(7), 7 }),
        ({ new(class point), 2 }), ({ 42, 0 }), ({ 1.5, 0 }), ({ this_object(), 0 }),
        ({ (: 1 :), 0 }), ({ 0, 0 }),
    });
    foreach (mixed *c in cases)
        if (sizeof(c[0]) != c[1])
            return "sizeof(" + sprintf("%O", c[0]) + ") = " + sizeof(c[0]);
    CHECK_EQ(strlen("abc"), 3);
    CHECK_EQ(strwidth("abcd"), 4);
    return 1;
}

mixed test_strlen_of_a_mixed_array_runs_sizeof() {
    mixed v = ({ 1, 2 });
    // Only the compiler narrows strlen to strings; at run time it is sizeof.
    CHECK_EQ(strlen(v), 2);
    return 1;
}

mixed test_allocate_buffer() {
    buffer b = allocate_buffer(4);
    CHECK_EQ(sizeof(b), 4);
    CHECK_EQ(b[0] + b[1] + b[2] + b[3], 0);
    CHECK_EQ(sizeof(allocate_buffer(0)), 0);
    CHECK_EQ(catch(allocate_buffer(-1)), "*Illegal buffer size.\n");
    CHECK_EQ(catch(allocate_buffer(400001)), "*Illegal buffer size.\n");
    return 1;
}

mixed test_argument_errors() {
    mixed s = "3";
    CHECK_EQ(catch(allocate(s)),
             "*Bad argument 1 to allocate()\nExpected: int Got: \"3\".\n");
    CHECK_EQ(catch(allocate_buffer(s)),
             "*Bad argument 1 to allocate_buffer()\nExpected: int Got: \"3\".\n");
    return 1;
}
