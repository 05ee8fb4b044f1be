// filter and map over mappings: the callback forms, and callbacks that
// change the very mapping being walked, error, or destruct objects.
#include "/include/test.h"
#define JUDGE "/mappings/lib/judge"
#include "/mappings/lib/pairs.h"

int odd_key(int k, mixed v) { return k % 2; }

mixed test_filter_forms() {
    mapping m = ([ 1 : 10, 2 : 20, 3 : 30, 4 : 40 ]), r;
    PAIRS(filter(m, (: $2 > 15 :)), "2:20,3:30,4:40,");
    PAIRS(filter_mapping(m, "odd_key"), "1:10,3:30,");
    PAIRS(filter(m, "value_above", load_object(JUDGE), 35), "4:40,");
    // A name stands for the object once it is loaded.
    PAIRS(filter(m, "value_above", JUDGE, 25), "3:30,4:40,");
    PAIRS(filter(m, (: $2 == $3 :), 20), "2:20,");
    PAIRS(filter(m, (: 0 :)), "");
    PAIRS(filter(([ ]), (: 1 :)), "");
    // A missing function answers nothing: no pair is taken.
    PAIRS(filter(m, "no_such_function"), "");
    // The result is a new mapping; the source is unchanged.
    r = filter(m, (: 1 :));
    CHECK(r != m);
    r[5] = 50;
    PAIRS(m, "1:10,2:20,3:30,4:40,");
    return 1;
}

mixed test_map_forms() {
    mapping m = ([ "a" : 1, "b" : 2 ]), r;
    PAIRS(map(m, (: $2 + 1 :)), "\"a\":2,\"b\":3,");
    PAIRS(map_mapping(m, "doubled", load_object(JUDGE)), "\"a\":2,\"b\":4,");
    PAIRS(map_mapping(m, "doubled", JUDGE), "\"a\":2,\"b\":4,");
    PAIRS(map(m, (: $1 + $2 + $3 :), "!"), "\"a\":\"a1!\",\"b\":\"b2!\",");
    // A shared mapping is copied: the other holders see no change.
    r = map(m, (: 0 :));
    PAIRS(r, "\"a\":0,\"b\":0,");
    PAIRS(m, "\"a\":1,\"b\":2,");
    CHECK(r != m);
    // No answer leaves the values.
    PAIRS(map(m, "no_such_function"), "\"a\":1,\"b\":2,");
    PAIRS(map(([ ]), (: 1 :)), "");
    return 1;
}

mapping walked;
int seen;

int delete_others(int k, int v) {
    seen++;
    // Deletes the pair being looked at and every other key, adds new ones.
    map_delete(walked, k);
    for (int i = 0; i < 200; i += 2)
        map_delete(walked, i);
    walked[1000 + k] = k;
    return v % 3 == 0;
}

mixed test_filter_while_the_callback_deletes_from_the_source() {
    mapping r;
    walked = ([ ]);
    for (int i = 0; i < 200; i++)
        walked[i] = i;
    seen = 0;
    r = filter(walked, "delete_others");
    // Every pair of the mapping as it was is looked at once.
    CHECK_EQ(seen, 200);
    CHECK_EQ(sizeof(r), 67);
    for (int i = 0; i < 200; i += 3)
        if (r[i] != i)
            return "pair " + i + " missing";
    CHECK_EQ(sizeof(walked), 200);   // 200 new keys, none of the old
    CHECK_EQ(walked[1199], 199);
    return 1;
}

mixed test_map_while_the_callback_changes_the_source() {
    mapping r;
    walked = ([ ]);
    for (int i = 0; i < 200; i++)
        walked[i] = i;
    seen = 0;
    r = map(walked, "delete_others");
    CHECK_EQ(seen, 200);
    CHECK_EQ(sizeof(r), 200);
    CHECK_EQ(r[3], 1);
    CHECK_EQ(r[4], 0);
    CHECK_EQ(sizeof(walked), 200);
    return 1;
}

mapping grower;
int grow(int k, int v) {
    for (int i = 0; i < 50; i++)
        grower[k * 1000 + i + 1] = 1;
    return 1;
}

mixed test_callback_grows_the_source() {
    grower = ([ 1 : 1, 2 : 2, 3 : 3 ]);
    // The table of the source doubles several times during the walk.
    CHECK_EQ(sizeof(filter(grower, "grow")), 3);
    CHECK_EQ(sizeof(grower), 153);
    grower = ([ 1 : 1, 2 : 2, 3 : 3 ]);
    CHECK_EQ(sizeof(map(grower, "grow")), 3);
    return 1;
}

int calls;
int fail_on_two(int k, int v) {
    if (++calls == 2)
        throw("two");
    return 1;
}

mixed test_callback_that_errors() {
    mapping m = ([ 1 : 1, 2 : 2, 3 : 3 ]);
    calls = 0;
    CHECK_EQ(catch(filter(m, "fail_on_two")), "two");
    calls = 0;
    CHECK_EQ(catch(map(m, "fail_on_two")), "two");
    PAIRS(m, "1:1,2:2,3:3,");
    calls = 0;
    // The same on a mapping held only by the call.
    CHECK_EQ(catch(map(([ 1 : 1, 2 : 2, 3 : 3 ]), "fail_on_two")), "two");
    return 1;
}

mixed test_callback_destructs_its_object() {
    object j = clone_object(JUDGE);
    CHECK_EQ(catch(filter(([ 1 : 1, 2 : 2 ]), "remove", j)),
             "*Object destructed during efun callback.\n");
    j = clone_object(JUDGE);
    CHECK_EQ(catch(map(([ 1 : 1, 2 : 2 ]), "remove", j)),
             "*Object destructed during efun callback.\n");
    return 1;
}

mixed test_destructed_values() {
    object j = clone_object(JUDGE);
    mapping m = ([ 1 : j, 2 : 2 ]);
    destruct(j);
    PAIRS(filter(m, (: 1 :)), "1:0,2:2,");
    PAIRS(map(m, (: $2 :)), "1:0,2:2,");
    return 1;
}

mixed test_at_the_size_limit() {
    mapping m = ([ ]);
    for (int i = 0; i < 15000; i++)
        m[i] = i;
    CHECK_EQ(sizeof(filter(m, (: 1 :))), 15000);
    CHECK_EQ(sizeof(map(m, (: $2 + 1 :))), 15000);
    return 1;
}

mixed test_argument_errors() {
    mixed five = 5;
    CHECK_EQ(catch(filter(([ 1 : 1 ]), "odd_key", five)),
             "*Bad argument 3 to filter()\nExpected: string or object Got: 5.\n");
    CHECK_EQ(catch(map(([ 1 : 1 ]), five)),
             "*Bad argument 2 to map()\nExpected: string or function Got: 5.\n");
    return 1;
}

mixed test_destructed_key_beside_the_key_zero() {
    object j = clone_object(JUDGE);
    mapping m = ([ j : "object", 0 : "zero" ]), r;
    destruct(j);
    // The destructed key reads as 0: the result holds one key 0, not two.
    r = filter(m, (: 1 :));
    CHECK_EQ(sizeof(r), 1);
    CHECK(r[0] == "object" || r[0] == "zero");
    map_delete(r, 0);
    CHECK_EQ(sizeof(r), 0);
    return 1;
}
