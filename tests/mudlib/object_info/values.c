// Deep copies, reference counts and the two memory estimates, also on
// values that share or contain themselves.
#include "/include/test.h"

mixed held;
mapping keyed;

mixed test_copy_rebuilds_containers() {
    mixed *a = ({ 1, "two", ({ 3 }), ([ "k": ({ 4 }) ]) });
    mixed *c = copy(a);
    CHECK(c != a);
    CHECK(c[2] != a[2]);
    CHECK(c[3] != a[3]);
    CHECK(c[3]["k"] != a[3]["k"]);
    CHECK_EQ(c[2][0], 3);
    CHECK_EQ(c[3]["k"][0], 4);
    c[2][0] = 30;
    CHECK_EQ(a[2][0], 3);
    // strings, objects and functions are shared
    CHECK_EQ(copy(this_object()), this_object());
    CHECK_EQ(copy("text"), "text");
    CHECK_EQ(copy(5), 5);
    CHECK_EQ(copy(2.5), 2.5);
    return 1;
}

mixed test_copy_of_a_mapping_shares_keys_copies_values() {
    mixed *key = ({ "key" });
    mapping m = ([ key: ({ 1 }) ]), c = copy(m);
    int n;
    CHECK(c != m);
    foreach (mixed k, mixed v in c) {
        n++;
        CHECK(k == key);                 // the very key
        CHECK(v != m[key]);              // a new value
        CHECK_EQ(v[0], 1);
    }
    CHECK_EQ(n, 1);
    return 1;
}

mixed test_copy_nesting_limit() {
    mixed *a = ({ 0 }), *deep = ({ });
    int i;
    a[0] = a;   // contains itself
    CHECK_EQ(catch(copy(a)), "*Mappings, arrays and/or classes nested too deep (25) for copy()\n");
    for (i = 0; i < 24; i++)
        deep = ({ deep });
    CHECK(catch(copy(deep)) == 0);
    deep = ({ ({ deep }) });
    CHECK_EQ(catch(copy(deep)), "*Mappings, arrays and/or classes nested too deep (25) for copy()\n");
    a[0] = 0;
    return 1;
}

mixed test_copy_of_shared_parts_is_quick() {
    // 24 levels, each holding the one below twice: 2^24 paths, 24 arrays
    mixed *x = ({ 1 });
    mixed *c;
    int i;
    for (i = 0; i < 23; i++)
        x = ({ x, x });
    c = copy(x);
    CHECK(c != x);
    CHECK(c[0] != x[0]);
    CHECK_EQ(c[0], c[1]);
    return 1;
}

mixed test_refs() {
    held = ({ 1, 2 });
    CHECK_EQ(refs(held), 1);
    CHECK_EQ(refs(({ })) > 0, 1);
    CHECK_EQ(refs(5), -1);
    CHECK_EQ(refs(1.5), -1);
    keyed = ([ ]);
    CHECK_EQ(refs(keyed), 1);
    CHECK(refs(this_object()) >= 1);
    return 1;
}

mixed test_memory_info() {
    object a = clone_object("/object_info/lib/probe");
    int before = memory_info(a), total = memory_info();
    CHECK(before >= 96);
    CHECK(total > before);
    CHECK(catch(memory_info(this_object())) == 0);
    CHECK(memory_info(this_object()) > 96);
    return 1;
}

mixed test_estimates_stay_bounded_on_self_containing_values() {
    mixed *a = ({ 0, 0 });
    mapping m = ([ ]), summary;
    a[0] = a;
    a[1] = a;
    m["self"] = m;
    held = ({ a, m });
    CHECK(memory_info(this_object()) > 0);
    summary = memory_summary();
    CHECK(summary["object_info/values.c"]["held"] > 0);
    a[0] = a[1] = 0;
    m["self"] = 0;
    return 1;
}

mixed test_memory_summary() {
    mapping s;
    held = "a text of some length";
    s = memory_summary();
    CHECK(s["object_info/values.c"]);
    CHECK(s["object_info/values.c"]["held"] >= 8);
    CHECK_EQ(s["object_info/values.c"]["keyed"] >= 8, 1);
    return 1;
}

// memory_info less the program and the record: the size estimate of the
// object's variables.
int data_size_of(object ob) {
    int total;
    sscanf(debug_info(1, ob), "%*stotal size %d\n", total);
    return memory_info(ob) - total - 96;
}

mixed test_size_estimate_figures() {
    object l = clone_object("/object_info/lib/listener");
    mixed *deep = ({ });
    int i;
    // a clone shares its program: its variables and the record only;
    // three variables holding numbers
    CHECK_EQ(memory_info(l), 3 * 8 + 96);
    event(l, "ping", "abc");
    // args = ({ this_object(), "abc" }): 4 + (8 + 0) + (8 + 4)
    CHECK_EQ(memory_info(l), 3 * 8 + 24 + 96);
    held = 0;
    keyed = ([ "ab": 1 ]);
    // 16 + 20 + 3 + 0
    CHECK_EQ(data_size_of(this_object()), 2 * 8 + 39);
    keyed = 0;
    // 150 nested arrays: the 101st and deeper count 0, each level above
    // it 4 + 8
    for (i = 0; i < 150; i++)
        deep = ({ deep });
    held = deep;
    CHECK_EQ(data_size_of(this_object()), 2 * 8 + 100 * 12);
    held = 0;
    return 1;
}
