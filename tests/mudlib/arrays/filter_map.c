// filter and map over arrays and strings: the callback forms, extra
// arguments, the answers that select or end a walk, and callbacks that
// error, destruct objects or change the array being walked.
#include "/include/test.h"
#define SAME(got, want) CHECK_EQ(save_variable(got), want)
#define PICKER "/arrays/lib/picker"

int is_odd(int x) { return x % 2; }
int times(int x, int k) { return x * k; }

mixed test_filter_array_forms() {
    object p = load_object(PICKER);
    SAME(filter(({ 1, 2, 3, 4 }), (: $1 > 2 :)), "({3,4,})");
    SAME(filter_array(({ 1, 2, 3, 4 }), "is_odd"), "({1,3,})");
    SAME(filter(({ 1, 2, 3, 4 }), "is_even", p), "({2,4,})");
    SAME(filter(({ 1, 2, 3, 4 }), "is_even", PICKER), "({2,4,})");
    // Extra arguments follow the element.
    SAME(filter(({ 1, 2, 3, 4 }), (: $1 > $2 :), 1), "({2,3,4,})");
    SAME(filter(({ 1, 2, 3 }), "add", p, -2), "({1,3,})");
    // Any answer other than the number 0 selects.
    SAME(filter(({ 1, 2, 3 }), (: $1 == 2 ? 0.0 : ($1 == 3 ? "" : 0) :)), "({2,3,})");
    // Nothing selected, an empty source, a missing function.
    SAME(filter(({ 1, 2 }), (: 0 :)), "({})");
    SAME(filter(({ }), (: 1 :)), "({})");
    SAME(filter(({ 1, 2 }), "no_such_function"), "({})");
    return 1;
}

mixed test_map_array_forms() {
    object p = load_object(PICKER);
    SAME(map(({ 1, 2, 3 }), (: $1 * $1 :)), "({1,4,9,})");
    SAME(map_array(({ 1, 2, 3 }), "times", this_object(), 10), "({10,20,30,})");
    SAME(map(({ 1, 2, 3 }), "add", PICKER, 100), "({101,102,103,})");
    SAME(map(({ 1, 2, 3 }), "add", p, 1), "({2,3,4,})");
    SAME(map(({ }), (: $1 :)), "({})");
    // A call without an answer (the function is missing) leaves zeros.
    SAME(map(({ 1, 2 }), "no_such_function"), "({0,0,})");
    return 1;
}

mixed test_string_forms() {
    CHECK_EQ(filter("hello world", (: $1 != 'o' :)), "hell wrld");
    CHECK_EQ(filter("abc", (: 0 :)), "");
    CHECK_EQ(filter("", (: 1 :)), "");
    CHECK_EQ(map("abc", (: $1 + 1 :)), "bcd");
    CHECK_EQ(map("Hello", "upper", PICKER), "HELLO");
    CHECK_EQ(map("abc", (: $1 == 'b' ? "x" : 'X' :)), "XbX");
    // The low byte is what counts; a low byte of 0 leaves the character.
    CHECK_EQ(map("abc", (: $1 + 257 :)), "bcd");
    CHECK_EQ(map("abc", (: 256 :)), "abc");
    CHECK_EQ(map("", (: 'x' :)), "");
    CHECK_EQ(map("abc", "no_such_function"), "abc");
    return 1;
}

int *bytes;
int note(int c) { bytes += ({ c }); return 1; }

mixed test_string_byte_signs() {
    bytes = ({ });
    filter("a\xe9", "note");
    SAME(bytes, "({97,-23,})");
    bytes = ({ });
    map("a\xe9", "note");
    SAME(bytes, "({97,233,})");
    return 1;
}

mixed test_bad_callback_objects() {
    mixed five = 5;
    CHECK_EQ(catch(filter(({ 1 }), "is_even", "/no/such/object")),
             "*Bad argument 3 to filter()\nExpected: string or object Got: \"/no/such/object\".\n");
    CHECK_EQ(catch(map(({ 1 }), "is_even", five)),
             "*Bad argument 3 to map()\nExpected: string or object Got: 5.\n");
    CHECK_EQ(catch(map("ab", "is_even", five)), "*Bad argument 3 to map_string.\n");
    CHECK_EQ(catch(map("ab", "is_even", "/no/such/object")), "*Bad argument 3 to map_string.\n");
    CHECK_EQ(catch(filter(five, "is_even")),
             "*Bad argument 1 to filter()\nExpected: string or array or mapping Got: 5.\n");
    CHECK_EQ(catch(map(({ 1 }), five)),
             "*Bad argument 2 to map()\nExpected: string or function Got: 5.\n");
    return 1;
}

int calls;
int fail_on_three(int x) {
    calls++;
    if (x == 3)
        throw("three");
    return 1;
}

mixed test_callback_that_errors() {
    int *src = ({ 1, 2, 3, 4 });
    string s = "abc";
    calls = 0;
    CHECK_EQ(catch(filter(src, "fail_on_three")), "three");
    CHECK_EQ(calls, 3);
    CHECK_EQ(catch(map(src, "fail_on_three")), "three");
    SAME(src, "({1,2,3,4,})");
    CHECK_EQ(catch(map(s, (: throw("x") :))), "x");
    CHECK_EQ(catch(filter(s, (: throw("x") :))), "x");
    CHECK_EQ(s, "abc");
    return 1;
}

int zap(int x, object o) {
    if (o)
        destruct(o);
    return x;
}

mixed test_callback_destructs_its_object() {
    object p = clone_object(PICKER);
    // The extra argument reads as 0 once its object is gone.
    SAME(map(({ 1, 2 }), (: zap :), p), "({1,2,})");
    p = clone_object(PICKER);
    // A function called by name in an object that is gone by the next call.
    CHECK_EQ(catch(filter(({ 1, 2, 3 }), "remove", p)),
             "*Object destructed during efun callback.\n");
    p = clone_object(PICKER);
    CHECK_EQ(catch(map("abc", "remove", p)), "*Object destructed during efun callback.\n");
    return 1;
}

int *walked;
object gone;

mixed test_callback_changes_the_array() {
    // Each element is passed as it is when its turn comes; the result is
    // made of exactly the values that were passed.
    walked = ({ 1, 2, 3, 4 });
    SAME(filter(walked, (: walked[3] = 40, walked[0] = 10, 1 :)), "({1,2,3,40,})");
    SAME(walked, "({10,2,3,40,})");
    walked = ({ 1, 2, 3 });
    SAME(map(walked, (: walked = ({ }), $1 :)), "({1,2,3,})");
    return 1;
}

mixed test_objects_destructed_in_the_array() {
    object a = clone_object(PICKER);
    object *list;
    gone = clone_object(PICKER);
    list = ({ a, gone });
    // gone is destructed before its turn: it is passed, and kept, as 0.
    SAME(map(list, (: $1 == 0 ? 2 : (destruct(gone), 1) :)), "({1,2,})");
    SAME(filter(list, (: 1 :))[1], "0");
    destruct(a);
    SAME(filter(list, (: 1 :)), "({0,0,})");
    return 1;
}

mixed test_at_the_size_limit() {
    int *big = allocate(15000, 1);
    CHECK_EQ(sizeof(filter(big, (: 1 :))), 15000);
    CHECK_EQ(sizeof(map(big, (: $1 :))), 15000);
    return 1;
}

mixed test_efuns_as_function_pointers() {
    SAME(evaluate((: filter :), ({ 1, 2, 3 }), (: $1 > 1 :)), "({2,3,})");
    SAME(map(({ ({ 2, 1 }), ({ 5, 4 }) }), (: sort_array :), 1), "({({1,2,}),({4,5,}),})");
    SAME(map(({ ({ 1, 2 }), ({ 2 }) }), (: member_array, 2 :)), "({1,0,})");
    SAME(map(({ "abcd", ({ 1 }) }), (: sizeof :)), "({4,1,})");
    SAME(evaluate((: unique_array :), ({ 1, 2, 1 }), (: $1 :)), "({({1,1,}),({2,}),})");
    SAME(map(({ ([ 1 : 2 ]) }), (: values :)), "({({2,}),})");
    return 1;
}
