// sort_array: the built-in comparators, the callback comparator, and the
// specified quickSort, whose sequence of comparisons is observable with a
// comparator that is inconsistent or has side effects.
#include "/include/test.h"
// Checks sort_array against literal results and against ref_qsort, a quicksort in LPC that must
// make the same comparisons in the same order. SAME compares saved text because == on arrays tests
// identity, not contents. The comparators keep their state in globals such as log, seed, cmp_calls
// and victim, so a test sets these before it sorts. Later tests use comparators that throw,
// destruct objects, sort or alter the source.
#define SAME(got, want) CHECK_EQ(save_variable(got), want)

mixed test_builtin_cases() {
    // array, direction, expected
    mixed *cases = ({
        ({ ({ 3, 1, 2 }), 1, "({1,2,3,})" }),
        ({ ({ 3, 1, 2 }), 0, "({1,2,3,})" }),
        ({ ({ 3, 1, 2 }), -1, "({3,2,1,})" }),
        ({ ({ -5, 7, -2147483648, 2147483647 }), 1, "({-2147483648,-5,7,2147483647,})" }),
        ({ ({ "b", "B", "a", "", "\xe9" }), 1, "({\"\",\"B\",\"a\",\"b\",\"\xe9\",})" }),
        ({ ({ 2.5, -1.0, 0.5 }), 1, "({-1.000000,0.500000,2.500000,})" }),
        ({ ({ ({ 2, "x" }), ({ 1, "y" }) }), 1, "({({1,\"y\",}),({2,\"x\",}),})" }),
        ({ ({ ({ "b" }), ({ "a" }) }), -1, "({({\"b\",}),({\"a\",}),})" }),
        ({ ({ ([ ]) }), 1, "({([]),})" }),
        ({ ({ }), -1, "({})" }),
    });
    foreach (mixed *c in cases) {
        string got = save_variable(sort_array(c[0], c[1]));
        if (got != c[2])
            return sprintf("sort_array(%O, %d) = %s, wanted %s", c[0], c[1], got, c[2]);
    }
    return 1;
}

mixed test_builtin_errors() {
    string homogeneous =
        "*built-in sort_array() can only handle homogeneous arrays of strings/ints/floats/arrays\n";
    CHECK_EQ(catch(sort_array(({ 1, "a" }), 1)), homogeneous);
    CHECK_EQ(catch(sort_array(({ 1, 1.0 }), -1)), homogeneous);
    // Sharing a type is not enough: two mappings are refused, although a lone one passes in
    // test_builtin_cases.
    CHECK_EQ(catch(sort_array(({ ([ ]), ([ ]) }), 1)), homogeneous);
    CHECK_EQ(catch(sort_array(({ ({ 1 }), ({ }) }), 1)),
             "*Illegal to have empty array in array for sort_array()\n");
    CHECK_EQ(catch(sort_array(({ ({ 1 }), ({ "a" }) }), 1)),
             "*sort_array() cannot handle arrays of arrays whose 1st elems\naren't strings/ints/floats\n");
    CHECK_EQ(catch(sort_array(({ ({ ({ }) }), ({ ({ }) }) }), 1)),
             "*sort_array() cannot handle arrays of arrays whose 1st elems\naren't strings/ints/floats\n");
    return 1;
}

mixed test_result_is_a_copy() {
    int *a = ({ 2, 1 });
    int *b = sort_array(a, 1);
    SAME(a, "({2,1,})");
    CHECK(a != b);
    // An empty source must still give an array, not 0.
    CHECK(sort_array(({ }), 1) != 0);
    return 1;
}

int by_second(mixed *x, mixed *y) { return x[1] - y[1]; }
int scaled(int x, int y, int k) { return (x - y) * k; }

mixed test_callback_forms() {
    SAME(sort_array(({ 3, 1, 2 }), (: $2 - $1 :)), "({3,2,1,})");
    SAME(sort_array(({ ({ "a", 2 }), ({ "b", 1 }) }), "by_second"),
         "({({\"b\",1,}),({\"a\",2,}),})");
    // The extra argument arrives as k, and -1 turns the order round: scaled(1, 3, -1) is 2, so 1
    // goes after 3.
    SAME(sort_array(({ 1, 3, 2 }), "scaled", this_object(), -1), "({3,2,1,})");
    SAME(sort_array(({ 1, 3, 2 }), (: scaled :), 1), "({1,2,3,})");
    // Anything but a number counts as 0, as does a missing function: the
    // middle element, moved to the front as the pivot, stays there.
    SAME(sort_array(({ 1, 2, 3 }), (: "x" :)), "({2,1,3,})");
    SAME(sort_array(({ 1, 2, 3 }), "no_such_function"), "({2,1,3,})");
    // Mixed types are fine for a callback.
    SAME(sort_array(({ "a", 1 }), (: $1 == "a" ? -1 : 1 :)), "({\"a\",1,})");
    return 1;
}

// The specified quickSort in LPC: the middle element is the pivot, moved
// to the front; candidates below it are gathered behind it; the left part
// is sorted first.
mixed *ref_data;
function ref_cmp;

void ref_swap(int i, int j) {
    mixed t = ref_data[i];
    ref_data[i] = ref_data[j];
    ref_data[j] = t;
}

// Sorts ref_data from lo to hi, both inclusive; a range of one or none is left alone. With x - y,
// ({ 3, 1, 2 }) becomes 1,3,2 as the pivot 1 moves to the front, and nothing is below it. The
// range 1 to 2 then takes 3 as pivot and ends as 1,2,3. The pairs compared are 3:1, 2:1 and 2:3.
void ref_qsort(int lo, int hi) {
    while (lo < hi) {
        int last = lo;
        ref_swap((lo + hi) / 2, lo);
        // Before each step, lo + 1 to last holds elements below the pivot, and last + 1 to i - 1
        // the others. The candidate is passed first and the pivot second; swapping them would
        // change the logged pairs.
        for (int i = lo + 1; i <= hi; i++)
            if (evaluate(ref_cmp, ref_data[i], ref_data[lo]) < 0)
                ref_swap(++last, i);
        // Puts the pivot between the two parts, in its final place, so neither part includes it
        // again.
        ref_swap(lo, last);
        ref_qsort(lo, last - 1);
        // The right part continues in this loop instead of a second call, so a run of equal
        // elements does not deepen the recursion.
        lo = last + 1;
    }
}

mixed *reference_sort(mixed *a, function cmp) {
    // Works on a copy, because ref_qsort sorts in place and the caller still needs the unsorted
    // source for sort_array.
    ref_data = allocate(sizeof(a));
    for (int i = 0; i < sizeof(a); i++)
        ref_data[i] = a[i];
    ref_cmp = cmp;
    ref_qsort(0, sizeof(a) - 1);
    return ref_data;
}

string *log;
int seed;
// Answers -1, 0 or 1 from seed alone, ignoring the elements. From seed 1 the next seed is 149, and
// 149 % 3 - 1 gives 1.
int coin() {
    seed = (seed * 75 + 74) % 65537;
    return seed % 3 - 1;
}
// An inconsistent comparator that logs every call.
int logged_random(int x, int y) {
    log += ({ x + ":" + y });
    return coin();
}
int logged_consistent(int x, int y) {
    log += ({ x + ":" + y });
    return x - y;
}

// Gives the same permutation of 0 to n - 1 on each call, since 7919 is prime and divides none of
// the sizes used here. For n = 10 it is 0,9,8 and so on down to 1.
mixed *scrambled(int n) {
    mixed *a = allocate(n);
    for (int i = 0; i < n; i++)
        a[i] = (i * 7919) % n;
    return a;
}

mixed test_sequence_of_comparisons() {
    foreach (function f in ({ (: logged_random :), (: logged_consistent :) })) {
        foreach (int n in ({ 0, 1, 2, 3, 10, 57, 200 })) {
            mixed *a = scrambled(n), *want, *got;
            string *want_log;
            log = ({ });
            seed = 1;
            want = reference_sort(a, f);
            want_log = log;
            // Both log and seed start over, so the second sort draws the same answers. A single
            // extra comparison would shift the rest of the random sequence.
            log = ({ });
            seed = 1;
            got = sort_array(a, f);
            if (save_variable(got) != save_variable(want))
                return "result differs for " + n + " elements";
            if (save_variable(log) != save_variable(want_log))
                return "comparisons differ for " + n + " elements";
        }
    }
    return 1;
}

mixed test_builtin_order_of_equal_keys() {
    // Equal first elements: the order of the inner arrays shows the
    // algorithm's sequence of swaps.
    mixed *a = ({ });
    // The key i % 3 repeats, while i tells elements with equal keys apart.
    for (int i = 0; i < 40; i++)
        a += ({ ({ i % 3, i }) });
    SAME(sort_array(a, 1), save_variable(reference_sort(a, (: $1[0] - $2[0] :))));
    // The operands are exchanged rather than the ascending result reversed, as that would also
    // reverse the elements with equal keys.
    SAME(sort_array(a, -1), save_variable(reference_sort(a, (: $2[0] - $1[0] :))));
    return 1;
}

int sorts_inside;
int nested(int x, int y) {
    // A comparator may itself sort.
    if (sort_array(({ y, x }), 1)[0] != (x < y ? x : y))
        sorts_inside = -1000;
    sorts_inside++;
    return x - y;
}

mixed test_comparator_that_sorts() {
    sorts_inside = 0;
    SAME(sort_array(({ 5, 3, 9, 1 }), "nested"), "({1,3,5,9,})");
    // A wrong inner sort sets the counter to -1000, and four elements need at most six
    // comparisons, too few to bring it above 0 again.
    CHECK(sorts_inside > 0);
    return 1;
}

int cmp_calls;
int throws_late(int x, int y) {
    // The first pass over 300 elements already makes 299 comparisons, so the throw comes in the
    // middle of it.
    if (++cmp_calls == 20)
        throw("late");
    return x - y;
}
object victim;
int destructs(int x, int y) {
    if (victim)
        destruct(victim);
    return y - x;
}

mixed test_bad_comparators() {
    mixed *a = scrambled(300), *r;
    cmp_calls = 0;
    CHECK_EQ(catch(sort_array(a, "throws_late")), "late");
    SAME(a, save_variable(scrambled(300)));
    // Nonsense answers still give a permutation of the elements.
    foreach (function f in ({ (: -1 :), (: 1 :), (: 0 :), (: ({ }) :), (: coin :),
                              (: $1 > $2 ? -5 : 2147483647 :) })) {
        // Sorting both the result and the source by value shows that no element was lost or
        // doubled.
        r = sort_array(a, f);
        CHECK_EQ(sizeof(r), 300);
        CHECK_EQ(save_variable(sort_array(r, 1)), save_variable(sort_array(a, 1)));
    }
    // The comparator's own object goes away.
    victim = clone_object("/arrays/lib/item");
    // The pivot 1 is first compared with victim, which is destructed and then counts as 0: 1 - 0
    // keeps it behind. Next 1 - 2 is negative, so 2 moves ahead, giving 2,1,0.
    r = sort_array(({ victim, 1, 2 }), "destructs");
    CHECK(r[0] == 2 && r[1] == 1 && r[2] == 0);
    victim = clone_object("/arrays/lib/item");
    // The first comparison destructs the object that holds the callback, so the second has nothing
    // to call.
    CHECK_EQ(catch(sort_array(({ 1, 2, 3 }), "remove", victim)),
             "*Object destructed during efun callback.\n");
    return 1;
}

mixed test_destructed_objects_become_zero() {
    object a = clone_object("/arrays/lib/item");
    object *list = ({ a, 0 });
    destruct(a);
    SAME(sort_array(list, 1), "({0,0,})");
    SAME(list, "({0,0,})");
    return 1;
}

mixed test_at_the_size_limit() {
    int *big = allocate(15000), *up, *down;
    for (int i = 0; i < 15000; i++)
        big[i] = (i * 7919) % 15000;
    up = sort_array(big, 1);
    down = sort_array(big, -1);
    // The values are 0 to 14999 once each, so in ascending order each equals its index.
    CHECK(up[0] == 0 && up[14999] == 14999 && up[7500] == 7500);
    CHECK(down[0] == 14999 && down[14999] == 0);
    // Every element equal: the worst case of this quickSort, still sound.
    CHECK_EQ(sizeof(sort_array(allocate(15000, "same"), 1)), 15000);
    return 1;
}

mixed test_argument_errors() {
    mixed s = "x";
    CHECK_EQ(catch(sort_array(s, 1)),
             "*Bad argument 1 to sort_array()\nExpected: array Got: \"x\".\n");
    CHECK_EQ(catch(sort_array(({ 2, 1 }), 1.5)),
             "*Bad argument 2 to sort_array()\nExpected: int or string or function Got: 1.500000.\n");
    CHECK_EQ(catch(sort_array(({ 2, 1 }), "f", 5)),
             "*Bad argument 3 to sort_array()\nExpected: string or object Got: 5.\n");
    return 1;
}

int *sorted_source;
int meddle(int x, int y) {
    // Changes and shrinks the array being sorted from under the sort.
    if (sizeof(sorted_source)) {
        sorted_source[0] = 1000;
        // Emptying the variable limits the change to the first comparison.
        sorted_source = ({ });
    }
    return x - y;
}

mixed test_comparator_changes_the_source() {
    int *keep;
    sorted_source = ({ 4, 2, 3, 1 });
    // A second reference to the source, to show that the 1000 was written there while the sort
    // still used the original 4.
    keep = sorted_source;
    SAME(sort_array(sorted_source, "meddle"), "({1,2,3,4,})");
    SAME(keep, "({1000,2,3,1,})");
    return 1;
}
