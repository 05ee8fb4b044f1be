// member_array over arrays and strings: equality by the pair of types,
// prefix matching, backward search, start positions and the errors.
#include "/include/test.h"

// Pins down the index that member_array answers, with -1 for no match. The two table tests run
// rows whose last field is the wanted index, and a mismatch returns a message with the failing
// arguments where success returns 1. The remaining tests cover raised errors, a destructed element
// and a 15000-element array.
class point { int x; }

mixed test_array_cases() {
    // These values sit in variables so that the very same reference can be both item and element:
    // ({ 1 }) built afresh does not match a, though the contents agree. Flag 1 lets the item match
    // as a prefix of an element, flag 2 searches backward, and 3 does both. Going backward, start
    // 0 means from the last element, while start 1 looks at indexes 1 and 0.
    mixed *a = ({ 1 });
    mapping m = ([ ]);
    function f = (: 1 :);
    class point c = new(class point);
    // item, haystack, start, flags, expected
    mixed *cases = ({
        ({ 2, ({ 1, 2, 3, 2 }), 0, 0, 1 }),
        ({ 2, ({ 1, 2, 3, 2 }), 2, 0, 3 }),
        ({ 2, ({ 1, 2, 3, 2 }), 0, 2, 3 }),
        ({ 2, ({ 1, 2, 3, 2 }), 1, 2, 1 }),
        ({ 5, ({ 1, 2 }), 7, 0, -1 }),
        ({ 1, ({ 1, 2 }), 7, 2, -1 }),
        ({ 5, ({ 1, 2 }), 0, 2, -1 }),
        ({ 1, ({ }), 0, 0, -1 }),
        ({ "b", ({ "a", "b" }), 0, 0, 1 }),
        ({ "ab", ({ "abc" }), 0, 1, 0 }),
        ({ "ab", ({ "abc" }), 0, 0, -1 }),
        ({ "abcd", ({ "abc" }), 0, 1, -1 }),
        ({ "", ({ 1, "xyz" }), 0, 1, 1 }),
        ({ "ab", ({ "x", "abc", "ab" }), 0, 3, 2 }),
        ({ 0, ({ 0.0, "0", 0 }), 0, 0, 2 }),
        ({ 0.0, ({ 0, 0.0 }), 0, 0, 1 }),
        ({ 1.5, ({ 1, 1.5 }), 0, 0, 1 }),
        ({ a, ({ ({ 1 }), a }), 0, 0, 1 }),
        ({ ({ 1 }), ({ ({ 1 }), a }), 0, 0, -1 }),
        ({ m, ({ ([ ]), m }), 0, 0, 1 }),
        ({ f, ({ (: 1 :), f }), 0, 0, 1 }),
        ({ this_object(), ({ 0, this_object() }), 0, 0, 1 }),
        ({ c, ({ c }), 0, 0, -1 }),
    });
    foreach (mixed *t in cases) {
        int got = member_array(t[0], t[1], t[2], t[3]);
        if (got != t[4])
            return sprintf("member_array(%O, %O, %d, %d) = %d, wanted %d",
                           t[0], t[1], t[2], t[3], got, t[4]);
    }
    CHECK_EQ(member_array(3, ({ 1, 2, 3 })), 2);
    CHECK_EQ(member_array(3, ({ 3, 2, 3 }), 1), 2);
    return 1;
}

// Characters compare by their low byte, so 'a' + 256 finds 'a', and 255 and -1 both find \xff.
// Searching for 0 answers the string's length, 3 for "abc", even when the search starts there.
mixed test_string_cases() {
    // item, haystack, start, expected
    mixed *cases = ({
        ({ 'b', "abcb", 0, 1 }), ({ 'b', "abcb", 2, 3 }), ({ 'z', "abc", 0, -1 }),
        ({ 0, "abc", 0, 3 }), ({ 0, "abc", 3, 3 }), ({ 0, "", 0, 0 }),
        ({ 'a' + 256, "xa", 0, 1 }), ({ 255, "a\xffz", 0, 1 }), ({ -1, "a\xffz", 0, 1 }),
    });
    foreach (mixed *t in cases) {
        int got = member_array(t[0], t[1], t[2]);
        if (got != t[3])
            return sprintf("member_array(%O, %O, %d) = %d, wanted %d", t[0], t[1], t[2], got, t[3]);
    }
    return 1;
}

mixed test_errors() {
    mixed s = "x", five = 5;
    CHECK_EQ(catch(member_array('a', "abc", 0, 2)),
             "*member_array: can not search backwards in strings");
    // Start 4 is beyond the length 3 and raises an error, while start 3 is accepted in
    // test_string_cases. For arrays a start past the end just gives -1.
    CHECK_EQ(catch(member_array('a', "abc", 4)),
             "*Index to start search from in member_array() is > string length.\n");
    CHECK_EQ(catch(member_array(s, "abc")),
             "*Bad argument 1 to member_array()\nExpected: int Got: \"x\".\n");
    CHECK_EQ(catch(member_array(1, ({ 1 }), -1)), "*Bad Argument 3 to member_array()\n");
    CHECK_EQ(catch(member_array(1, ({ 1 }), s)),
             "*Bad argument 3 to member_array()\nExpected: int Got: \"x\".\n");
    CHECK_EQ(catch(member_array(1, ({ 1 }), 0, s)),
             "*Bad argument 4 to member_array()\nExpected: int Got: \"x\".\n");
    CHECK_EQ(catch(member_array(1, five)),
             "*Bad argument 2 to member_array()\nExpected: string or array Got: 5.\n");
    return 1;
}

mixed test_destructed_object_reads_as_zero() {
    object a = clone_object("/arrays/lib/item"), b = clone_object("/arrays/lib/item");
    object *list = ({ a, b, 0 });
    destruct(a);
    // The destructed one does not match an object, but matches 0 (it has
    // become the undefined zero in the array itself).
    CHECK_EQ(member_array(b, list), 1);
    CHECK_EQ(member_array(0, list), 0);
    CHECK_EQ(sprintf("%O", list[0]), "0");
    // Starting at 1 passes over the destructed slot and b, and reaches the literal 0.
    CHECK_EQ(member_array(0, list, 1), 2);
    destruct(b);
    return 1;
}

mixed test_at_the_size_limit() {
    int *big = allocate(15000);
    big[14999] = 9;
    CHECK_EQ(member_array(9, big), 14999);
    CHECK_EQ(member_array(9, big, 0, 2), 14999);
    // A backward search from 1 covers indexes 1 and 0, so it misses the 9 at the far end.
    CHECK_EQ(member_array(9, big, 1, 2), -1);
    CHECK_EQ(member_array(8, big), -1);
    return 1;
}
