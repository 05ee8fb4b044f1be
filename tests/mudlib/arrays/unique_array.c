// unique_array: groups in first-seen order, the skip value, the name form
// called in each object element, and callbacks that change the array or
// destruct its objects.
#include "/include/test.h"
#define SAME(got, want) CHECK_EQ(save_variable(got), want)
#define ITEM "/arrays/lib/item"

object make(mixed kind) {
    object ob = clone_object(ITEM);
    ob->set_kind(kind);
    return ob;
}

mapping same_map = ([ ]);

mixed test_function_forms() {
    // array, key function, expected
    mixed *cases = ({
        ({ ({ 1, 2, 3, 4, 5 }), (: $1 % 3 :), "({({1,4,}),({2,5,}),})" }),
        ({ ({ 3, 1, 2, 3, 1 }), (: $1 :), "({({3,3,}),({1,1,}),({2,}),})" }),
        ({ ({ "b", "a", "b" }), (: $1 :), "({({\"b\",\"b\",}),({\"a\",}),})" }),
        ({ ({ 1, 2 }), (: 0 :), "({})" }),
        ({ ({ }), (: $1 :), "({})" }),
        // 0 and 0.0 are different keys; equal texts built apart are one.
        ({ ({ 1, 2, 3 }), (: $1 == 1 ? 1 : ($1 == 2 ? 1.0 : "1") :), "({({1,}),({2,}),({3,}),})" }),
        ({ ({ 1, 2, 3 }), (: "k" + ($1 % 2) :), "({({1,3,}),({2,}),})" }),
        ({ ({ 1, 2, 3 }), (: ({ $1 }) :), "({({1,}),({2,}),({3,}),})" }),
        ({ ({ 1, 2, 3 }), (: same_map :), "({({1,2,3,}),})" }),
        ({ ({ -0.0, 0.0, 1 }), (: $1 == 1 ? 2.0 : $1 :), "({({-0.000000,0.000000,}),({1,}),})" }),
    });
    foreach (mixed *c in cases) {
        string got = save_variable(unique_array(c[0], c[1]));
        if (got != c[2])
            return sprintf("unique_array(%O) = %s, wanted %s", c[0], got, c[2]);
    }
    return 1;
}

mixed test_skip_value() {
    SAME(unique_array(({ 1, 2, 3, 4 }), (: $1 % 2 :)), "({({1,3,}),})");
    SAME(unique_array(({ 1, 2, 3, 4 }), (: $1 % 2 :), 1), "({({2,4,}),})");
    SAME(unique_array(({ 1, 2, 3 }), (: $1 > 1 ? "big" : "small" :), "big"), "({({1,}),})");
    SAME(unique_array(({ 1, 2, 3 }), (: $1 :), -1), "({({1,}),({2,}),({3,}),})");
    return 1;
}

mixed test_name_form_calls_each_object() {
    object a = make("red"), b = make("blue"), c = make("red"), d = make(0);
    mixed *r = unique_array(({ a, 7, b, c, "x", d }), "query_kind");
    // Elements that are not objects have no key; the key 0 is skipped.
    CHECK_EQ(sizeof(r), 2);
    CHECK(sizeof(r[0]) == 2 && r[0][0] == a && r[0][1] == c);
    CHECK(sizeof(r[1]) == 1 && r[1][0] == b);
    r = unique_array(({ a, d }), "query_kind", "red");
    CHECK(sizeof(r) == 1 && r[0][0] == d);
    // A missing function gives no key.
    SAME(unique_array(({ a, b }), "no_such_function"), "({})");
    destruct(a); destruct(b); destruct(c); destruct(d);
    return 1;
}

mixed *walked;
object doomed;

mixed test_callback_changes_the_array() {
    // The groups hold the values the keys were computed from, whatever
    // the callback does to the array meanwhile.
    walked = ({ 1, 2, 3, 4 });
    SAME(unique_array(walked, (: walked[3] = 99, walked[0] = 98, $1 % 2 + 1 :)),
         "({({1,3,}),({2,4,}),})");
    SAME(walked, "({98,2,3,99,})");
    return 1;
}

mixed test_objects_destructed_meanwhile() {
    object a = make("x"), b = make("x");
    mixed *r;
    doomed = b;
    // b goes before its turn: it has no key and is left out.
    r = unique_array(({ a, b }), (: $1 && (destruct(doomed), 1) :));
    CHECK_EQ(sizeof(r), 1);
    CHECK(sizeof(r[0]) == 1 && r[0][0] == a);
    doomed = a;
    r = unique_array(({ a }), (: destruct(doomed), 5 :));
    CHECK(sizeof(r) == 1 && r[0][0] == 0);
    return 1;
}

mixed test_callback_that_errors() {
    CHECK_EQ(catch(unique_array(({ 1, 2, 3 }), (: $1 == 2 ? throw("no") : $1 :))), "no");
    return 1;
}

mixed test_at_the_size_limit() {
    int *big = allocate(15000);
    mixed *r;
    for (int i = 0; i < 15000; i++)
        big[i] = i;
    // Every element its own group, then every element in one group.
    r = unique_array(big, (: $1 + 1 :));
    CHECK_EQ(sizeof(r), 15000);
    CHECK(r[14999][0] == 14999);
    r = unique_array(big, (: 1 :));
    CHECK(sizeof(r) == 1 && sizeof(r[0]) == 15000);
    return 1;
}
