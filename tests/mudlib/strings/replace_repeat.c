// replace_string and repeat_string, with their ranges and length limits.
#include "/include/test.h"
#include "/strings/text.h"

#define MAX 1048576   // "maximum string length" of the test world

// The argument count of a case row, without sizeof.
int sizeof_args(mixed *a) { return count(a); }

mixed test_replace_string() {
    mixed *cases = ({
        // arguments (3 to 5), result
        ({ ({ "aaaa", "a", "bb", 2, 3 }), "abbbba" }),
        ({ ({ "aaaa", "a", "bb", 1 }), "bbaaa" }),
        ({ ({ "aaaa", "a", "bb", 3, 2 }), "aaaa" }),
        ({ ({ "aaaa", "a", "bb", 0 }), "bbbbbbbb" }),
        ({ ({ "aaaa", "a", "bb", 0, 0 }), "bbbbbbbb" }),
        ({ ({ "aaaa", "", "bb" }), "aaaa" }),
        ({ ({ "hello world", "o", "0" }), "hell0 w0rld" }),
        ({ ({ "hello world", "o", "" }), "hell wrld" }),
        ({ ({ "hello world", "l", "", 2, 3 }), "helo word" }),
        ({ ({ "the cat the hat", "the", "a" }), "a cat a hat" }),
        ({ ({ "the cat the hat", "the", "those" }), "those cat those hat" }),
        ({ ({ "the cat the hat", "the", "X", 2 }), "X cat X hat" }),
        ({ ({ "the cat the hat", "the", "X", 2, 2 }), "the cat X hat" }),
        ({ ({ "aaaaa", "aa", "b" }), "bba" }),
        ({ ({ "abababab", "abab", "x" }), "xx" }),
        ({ ({ "xabcabcx", "abc", "abcabc" }), "xabcabcabcabcx" }),
        ({ ({ "no match here", "zz", "y" }), "no match here" }),
        ({ ({ "short", "longer pattern", "y" }), "short" }),
        ({ ({ "ab", "ab", "" }), "" }),
        ({ ({ "aXbXc", "X", "--", -3, 1 }), "a--bXc" }),
    });
    foreach (mixed *c in cases) {
        mixed *a = c[0];
        string got;
        switch (sizeof_args(a)) {
        case 3: got = replace_string(a[0], a[1], a[2]); break;
        case 4: got = replace_string(a[0], a[1], a[2], a[3]); break;
        default: got = replace_string(a[0], a[1], a[2], a[3], a[4]); break;
        }
        if (got != c[1])
            return sprintf("replace_string%O: got %O, wanted %O", a, got, c[1]);
    }
    return 1;
}

mixed test_replace_string_errors() {
    mixed s = "x";
    CHECK_EQ(catch(replace_string("a", "a", "b", 1, 2, 3)), "*Too many args to replace_string.\n");
    CHECK_EQ(catch(replace_string("a", "a", "b", s)),
             "*Bad argument 4 to replace_string()\nExpected: int Got: \"x\".\n");
    CHECK_EQ(catch(replace_string("a", "a", "b", 1, s)),
             "*Bad argument 5 to replace_string()\nExpected: int Got: \"x\".\n");
    return 1;
}

// A longer replacement whose result would reach the length limit gives
// the undefined zero, not an error; one byte less is fine.
mixed test_replace_string_at_the_limit() {
    string half = repeat_string("a", MAX / 2), r;
    r = replace_string(half, "a", "bb");
    CHECK(undefinedp(r));
    r = replace_string(half[1..], "a", "bb");
    CHECK_EQ(text_length(r), MAX - 2);
    CHECK_EQ(r[0..3], "bbbb");
    // Only the replaced part counts: with a range the rest is copied.
    r = replace_string(half, "a", "bb", 10);
    CHECK_EQ(text_length(r), MAX / 2 + 10);
    // Replacements that are not longer never fail.
    r = replace_string(half + half, "a", "b");
    CHECK_EQ(text_length(r), MAX);
    CHECK_EQ(r[<1..], "b");
    return 1;
}

mixed test_repeat_string() {
    string r;
    CHECK_EQ(repeat_string("ab", 3), "ababab");
    CHECK_EQ(repeat_string("ab", 1), "ab");
    CHECK_EQ(repeat_string("ab", 0), "");
    CHECK_EQ(repeat_string("ab", -4), "");
    CHECK_EQ(repeat_string("", 5), "");
    r = repeat_string("ab", 2147483647);
    CHECK_EQ(text_length(r), MAX);
    CHECK_EQ(r[<2..], "ab");
    r = repeat_string("abc", 1000000);
    CHECK_EQ(text_length(r), MAX / 3 * 3);
    CHECK_EQ(r[<3..], "abc");
    return 1;
}
