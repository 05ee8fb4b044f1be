// capitalize, lower_case, upper_case, strcmp and strsrch.
#include "/include/test.h"
#include "/strings/text.h"

// Checks the case, comparison and search efuns against fixed answers. Each test stands alone, with
// no shared state, and returns 1 when it reaches its end. The table tests walk rows of arguments
// and a wanted result, and the first mismatch ends the test with a text naming the call.
mixed test_case_changes() {
    mixed *cases = ({
        // efun, argument, result
        ({ "capitalize", "hello", "Hello" }),
        ({ "capitalize", "Hello", "Hello" }),
        ({ "capitalize", "1abc", "1abc" }),
        ({ "capitalize", "", "" }),
        ({ "capitalize", "élan", "élan" }),
        ({ "lower_case", "HeLLo World 42", "hello world 42" }),
        ({ "lower_case", "already", "already" }),
        ({ "lower_case", "", "" }),
        ({ "upper_case", "HeLLo World 42", "HELLO WORLD 42" }),
        ({ "upper_case", "ABC", "ABC" }),
        ({ "upper_case", "a_z{", "A_Z{" }),
    });
    foreach (mixed *c in cases) {
        string got;
        switch (c[0]) {
        case "capitalize": got = capitalize(c[1]); break;
        case "lower_case": got = lower_case(c[1]); break;
        // Takes every name not matched above, so rows for a further efun need their own case or
        // they would test upper_case.
        default: got = upper_case(c[1]); break;
        }
        if (got != c[2])
            return c[0] + "(" + c[1] + "): got " + got + ", wanted " + c[2];
    }
    return 1;
}

// A change works on a private copy: the variable it came from keeps its text.
mixed test_changes_leave_the_source_alone() {
    string a = "word", b = a, c = "MiXeD", d = c;
    b = capitalize(b);
    d = lower_case(d);
    CHECK_EQ(a, "word");
    CHECK_EQ(b, "Word");
    CHECK_EQ(c, "MiXeD");
    CHECK_EQ(d, "mixed");
    CHECK_EQ(upper_case(c), "MIXED");
    // The MIXED of the check before was a new string; c still holds its own text.
    CHECK_EQ(c, "MiXeD");
    return 1;
}

mixed test_strcmp() {
    // Only the sign is checked for unequal strings, not the size of the difference. A string that
    // is a prefix of the other sorts first.
    CHECK_EQ(strcmp("abc", "abc"), 0);
    CHECK(strcmp("abc", "abd") < 0);
    CHECK(strcmp("b", "abc") > 0);
    CHECK(strcmp("", "a") < 0);
    CHECK(strcmp("ab", "a") > 0);
    // Bytes compare unsigned.
    CHECK(strcmp(sprintf("%c", 200), "a") > 0);
    return 1;
}

mixed test_strsrch() {
    // Direction 0 finds the first match; 1 and -1 both find the last, as with "bc" at 1 and 4.
    // Matches may overlap, so the last "aa" in "aaaa" is at 2. A number pattern counts by its low
    // byte: 'z' + 256 is 378, which still finds z.
    mixed *cases = ({
        // string, pattern, direction, result
        ({ "abcabc", "bc", 0, 1 }),
        ({ "abcabc", "bc", 1, 4 }),
        ({ "abcabc", "bc", -1, 4 }),
        ({ "abcabc", 'c', 0, 2 }),
        ({ "abcabc", 'c', 1, 5 }),
        ({ "abcabc", 0, 0, -1 }),
        ({ "abcabc", 0, 1, -1 }),
        ({ "abcabc", "", 0, -1 }),
        ({ "abc", "abcd", 0, -1 }),
        ({ "abc", "abc", 0, 0 }),
        ({ "abc", "abc", 1, 0 }),
        ({ "abc", "x", 0, -1 }),
        ({ "aaaa", "aa", 1, 2 }),
        ({ "", "a", 0, -1 }),
        ({ "xyz", 'z' + 256, 0, 2 }),
    });
    foreach (mixed *c in cases) {
        int got = strsrch(c[0], c[1], c[2]);
        if (got != c[3])
            return sprintf("strsrch(%O, %O, %O): got %d, wanted %d", c[0], c[1], c[2], got, c[3]);
    }
    CHECK_EQ(strsrch("hello world", "o"), 4);   // direction defaults to 0
    return 1;
}

mixed test_argument_errors() {
    // Declared mixed so that the wrong types pass the compiler and the error comes at run time,
    // inside catch.
    mixed n = 5, arr = ({ });
    CHECK_EQ(catch(capitalize(n)), "*Bad argument 1 to capitalize()\nExpected: string Got: 5.\n");
    CHECK_EQ(catch(strsrch("a", arr, 0)),
             "*Bad argument 2 to strsrch()\nExpected: int or string Got: ({ }).\n");
    CHECK_EQ(catch(strcmp("a", n)), "*Bad argument 2 to strcmp()\nExpected: string Got: 5.\n");
    return 1;
}
