// unique_mapping: groups keyed by the callback's answer, each listing its
// elements from the last to the first, in the specified order of keys.
#include "/include/test.h"
#define SAME(got, want) CHECK_EQ(save_variable(got), want)
#define JUDGE "/mappings/lib/judge"

int mod3(int x) { return x % 3; }
int shift(int x, int k) { return x + k; }

mixed test_grouping() {
    mapping m = unique_mapping(({ 1, 2, 3, 4 }), (: $1 % 2 :));
    SAME(m[1], "({3,1,})");
    SAME(m[0], "({4,2,})");
    // The groups reach the result from the scratch table's highest bucket
    // down, each node at the head of its bucket: here both keys share
    // bucket 0 and the key met last (1, met at element 3) ends up behind.
    SAME(keys(m), "({0,1,})");
    // Met from the last element: 1, 0, 2 enter bucket 0 at its head, then
    // move over in the order 2, 0, 1, each to the head again.
    SAME(unique_mapping(({ 1, 2, 3, 4, 5, 6, 7 }), "mod3"), "([1:({7,4,1,}),0:({6,3,}),2:({5,2,}),])");
    SAME(unique_mapping(({ 1, 2, 3 }), "parity", load_object(JUDGE)), "([1:({3,1,}),0:({2,}),])");
    SAME(unique_mapping(({ 1, 2, 3 }), "parity", JUDGE), "([1:({3,1,}),0:({2,}),])");
    SAME(unique_mapping(({ 1, 2 }), "shift", this_object(), 10), "([12:({2,}),11:({1,}),])");
    SAME(unique_mapping(({ 1, 2 }), (: $1 + $2 :), 20), "([22:({2,}),21:({1,}),])");
    SAME(unique_mapping(({ }), (: 1 :)), "([])");
    // No answer (a missing function) leaves the element out.
    SAME(unique_mapping(({ 1, 2 }), "no_such_function"), "([])");
    return 1;
}

mixed test_keys_in_bucket_order() {
    // A number's bucket is its value shifted right by 4: 16 and 17 share
    // bucket 1, 32 is in 2, 0 in 0.  Bucket 1 is met as 17, 16 and moves
    // over in that order, each to the head.
    mapping m = unique_mapping(({ 0, 16, 17, 32, 16 }), (: $1 :));
    SAME(keys(m), "({32,16,17,0,})");
    SAME(m[16], "({16,16,})");
    return 1;
}

mixed test_string_keys_by_content() {
    mapping m = unique_mapping(({ "ab", "cd", "ab" }), (: $1[0..0] + "!" :));
    SAME(m["a!"], "({\"ab\",\"ab\",})");
    SAME(m["c!"], "({\"cd\",})");
    CHECK_EQ(sizeof(m), 2);
    return 1;
}

int *walked;

mixed test_callback_changes_the_array() {
    mapping m;
    walked = ({ 1, 2, 3 });
    m = unique_mapping(walked, (: walked[0] = 100, 7 :));
    SAME(m[7], "({3,2,1,})");
    return 1;
}

mixed test_callback_that_errors() {
    CHECK_EQ(catch(unique_mapping(({ 1, 2, 3 }), (: $1 == 2 ? throw("no") : $1 :))), "no");
    return 1;
}

mixed test_callback_destructs_its_object() {
    object j = clone_object(JUDGE);
    CHECK_EQ(catch(unique_mapping(({ 1, 2 }), "remove", j)),
             "*Object destructed during efun callback.\n");
    return 1;
}

mixed test_at_the_size_limit() {
    int *big = allocate(15000);
    mapping m;
    for (int i = 0; i < 15000; i++)
        big[i] = i;
    m = unique_mapping(big, (: $1 :));
    CHECK_EQ(sizeof(m), 15000);
    SAME(m[14999], "({14999,})");
    m = unique_mapping(big, (: 1 :));
    CHECK_EQ(sizeof(m[1]), 15000);
    CHECK_EQ(m[1][0], 14999);
    return 1;
}
