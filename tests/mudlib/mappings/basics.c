// keys, values, map_delete, sizeof and allocate_mapping in its three forms.
#include "/include/test.h"
// Compares the saved text instead of the values themselves, so arrays built separately can match
// by content. Element order counts: "({2,1,})" is not "({1,2,})".
#define SAME(got, want) CHECK_EQ(save_variable(got), want)
#include "/mappings/lib/pairs.h"

mixed test_keys_and_values_are_parallel() {
    mapping m = ([ ]);
    mixed *k, *v;
    for (int i = 0; i < 100; i++)
        m["k" + i] = i * 3;
    // Nothing is added or deleted between these two calls, so both see the same table, and index i
    // of one belongs to index i of the other.
    k = keys(m);
    v = values(m);
    CHECK_EQ(sizeof(k), 100);
    CHECK_EQ(sizeof(v), 100);
    for (int i = 0; i < 100; i++)
        if (m[k[i]] != v[i])
            return "pair " + i + " is not parallel";
    SAME(keys(([ ])), "({})");
    SAME(values(([ ])), "({})");
    // Traversal order: buckets from the highest down; 1 and 2 share
    // bucket 0, the newest key first.
    SAME(keys(([ 1 : "a", 2 : "b" ])), "({2,1,})");
    // The same walk as for the keys: 2 comes first there, so its value "b" comes first here.
    SAME(values(([ 1 : "a", 2 : "b" ])), "({\"b\",\"a\",})");
    return 1;
}

mixed test_map_delete() {
    mapping m = ([ "a" : 1, "b" : 2 ]), other = m, empty = ([ ]);
    map_delete(m, "a");
    // The mapping itself changes: every holder sees it.
    PAIRS(other, "\"b\":2,");
    // Deleting an absent key, from a filled or an empty mapping, raises no error and leaves the
    // pairs as they were.
    map_delete(m, "missing");
    map_delete(empty, "a");
    PAIRS(m, "\"b\":2,");
    CHECK_EQ(sizeof(m), 1);
    map_delete(m, "b");
    CHECK_EQ(sizeof(m), 0);
    m = ([ 0 : "zero", 1.5 : "real" ]);
    // 0 and 0.0 are the same key.
    map_delete(m, 0.0);
    map_delete(m, 1.5);
    CHECK_EQ(sizeof(m), 0);
    return 1;
}

mixed test_allocate_mapping_forms() {
    // The number only asks for room; no pair exists until one is stored. A negative number is
    // accepted too and gives an empty mapping.
    mapping m = allocate_mapping(100);
    CHECK_EQ(sizeof(m), 0);
    m["x"] = 1;
    CHECK_EQ(sizeof(m), 1);
    CHECK_EQ(sizeof(allocate_mapping(-5)), 0);
    PAIRS(allocate_mapping(({ "a", "b" }), ({ 1, 2 })), "\"a\":1,\"b\":2,");
    // A repeated key takes the value of its last occurrence.
    PAIRS(allocate_mapping(({ 1, 2, 1 }), ({ "x", "y", "z" })), "1:\"z\",2:\"y\",");
    // A second argument that is neither array nor function becomes the value of each key.
    PAIRS(allocate_mapping(({ 1, 2 }), 0), "1:0,2:0,");
    PAIRS(allocate_mapping(({ }), ({ })), "");
    PAIRS(allocate_mapping(({ 1, 2, 3 }), (: $1 * 10 :)), "1:10,2:20,3:30,");
    // Both keys get the very same mapping, not a copy each, so a change made through m["p"] would
    // show in m["q"].
    m = allocate_mapping(({ "p", "q" }), ([ ]));
    CHECK(m["p"] == m["q"]);
    return 1;
}

mixed test_allocate_mapping_errors() {
    mixed s = "x";
    CHECK_EQ(catch(allocate_mapping(({ 1 }))), "*Bad argument 1 to allocate_mapping()\n");
    CHECK_EQ(catch(allocate_mapping(5, 1)), "*Bad argument 1 to allocate_mapping()\n");
    CHECK_EQ(catch(allocate_mapping(({ 1, 2 }), ({ 1 }))),
             "*Arrays passed to allocate_mapping() must be the same size\n");
    CHECK_EQ(catch(allocate_mapping(s)),
             "*Bad argument 1 to allocate_mapping()\nExpected: int or array Got: \"x\".\n");
    // The throw leaves allocate_mapping unchanged: catch gets "two", without the "*" that error
    // messages carry.
    CHECK_EQ(catch(allocate_mapping(({ 1, 2 }), (: $1 == 2 ? throw("two") : 1 :))), "two");
    return 1;
}

int *key_list;

// The call for key 1 already overwrites the third element, before it is read. The third key is
// therefore 30 with value 30 + 100 = 130, and 3 never appears.
mixed test_allocate_mapping_function_changes_keys() {
    mapping m;
    key_list = ({ 1, 2, 3 });
    // Each key is the one the function was asked about.
    m = allocate_mapping(key_list, (: key_list[2] = 30, $1 + 100 :));
    PAIRS(m, "1:101,2:102,30:130,");
    return 1;
}

mixed test_at_the_size_limits() {
    int *k = allocate(15000);
    mapping m;
    for (int i = 0; i < 15000; i++)
        k[i] = i;
    m = allocate_mapping(k, 1);
    CHECK_EQ(sizeof(m), 15000);
    CHECK_EQ(sizeof(keys(m)), 15000);
    CHECK_EQ(sizeof(values(m)), 15000);
    // -1 is not yet a key, so this would be pair 15001; the 15000 before it fit exactly.
    CHECK_EQ(catch(m[-1] = 1), "*Mapping exceeded maximum allowed size of 15000.\n");
    CHECK_EQ(sizeof(allocate_mapping(k, k)), 15000);
    CHECK_EQ(sizeof(allocate_mapping(k, (: $1 :))), 15000);
    return 1;
}
