// explode and implode in its string and folding forms.
#include "/include/test.h"
#include "/strings/text.h"

mixed test_explode() {
    mixed *cases = ({
        // string, delimiter, pieces
        ({ "", ",", ({ }) }),
        ({ ",", ",", ({ }) }),
        ({ ",a", ",", ({ "a" }) }),
        ({ ",,a", ",", ({ "", "a" }) }),
        ({ "a,b,", ",", ({ "a", "b" }) }),
        ({ "a,b,,", ",", ({ "a", "b", "" }) }),
        ({ "a,,b", ",", ({ "a", "", "b" }) }),
        ({ "abc", "", ({ "a", "b", "c" }) }),
        ({ "aaa", "aa", ({ "a" }) }),
        ({ "aaaa", "aa", ({ "" }) }),
        ({ "a--b----c", "--", ({ "a", "b", "", "c" }) }),
        ({ "no delimiter", ";", ({ "no delimiter" }) }),
        ({ "look at the sword", " ", ({ "look", "at", "the", "sword" }) }),
        ({ "x", "xyz", ({ "x" }) }),
    });
    foreach (mixed *c in cases) {
        string *got = explode(c[0], c[1]);
        if (listing(got) != listing(c[2]))
            return sprintf("explode(%O, %O): got %O, wanted %O", c[0], c[1], got, c[2]);
    }
    return 1;
}

// More pieces than the array limit (15000): the first 15000 pieces.
mixed test_explode_at_the_array_limit() {
    string s = repeat_string("ab,", 20000);
    string *parts = explode(s, ",");
    CHECK_EQ(count(parts), 15000);
    CHECK_EQ(parts[14999], "ab");
    parts = explode(repeat_string("ab,", 14999) + "tail,end", ",");
    CHECK_EQ(count(parts), 15000);
    CHECK_EQ(parts[14999], "tail");
    parts = explode(repeat_string("x", 20000), "");
    CHECK_EQ(count(parts), 15000);
    CHECK_EQ(parts[14999], "x");
    return 1;
}

mixed test_implode_strings() {
    CHECK_EQ(implode(({ "a", 1, "b" }), "-"), "a-b");
    CHECK_EQ(implode(({ 1, 2 }), "-"), "");
    CHECK_EQ(implode(({ }), "-"), "");
    CHECK_EQ(implode(({ "a", "b", "c" }), ""), "abc");
    CHECK_EQ(implode(({ "", "" }), ","), ",");
    CHECK_EQ(implode(explode("a b  c", " "), ", "), "a, b, , c");
    CHECK_EQ(catch(implode(({ "a" }), ",", 1)),
             "*Third argument to implode() is illegal with implode(array, string)\n");
    return 1;
}

// A join that would pass the length limit is an error, not a huge string.
mixed test_implode_length_limit() {
    string big = repeat_string("x", 600000);
    CHECK_EQ(text_length(implode(({ big, "y" }), "")), 600001);
    CHECK_EQ(catch(implode(({ big, big }), "")), "*Maximum string length exceeded in concatenation.\n");
    return 1;
}

int calls;
mixed add(mixed a, mixed b) { calls++; return a + b; }

mixed test_implode_folds() {
    calls = 0;
    CHECK_EQ(implode(({ 1, 2, 3, 4 }), (: add :)), 10);
    CHECK_EQ(calls, 3);
    CHECK_EQ(implode(({ 1, 2, 3 }), (: add :), 10), 16);
    CHECK_EQ(implode(({ "b", "c" }), (: $1 + $2 :), "a"), "abc");
    calls = 0;
    CHECK_EQ(implode(({ }), (: add :)), 0);
    CHECK_EQ(implode(({ 7 }), (: add :)), 7);
    CHECK_EQ(implode(({ }), (: add :), "start"), "start");
    CHECK_EQ(calls, 0);
    return 1;
}

// The fold walks a copy: the function changing the array changes nothing
// of what it is given.
mixed *victim;
mixed spoil(mixed a, mixed b) {
    victim[2] = 100;
    return a + b;
}

mixed test_implode_folds_a_snapshot() {
    victim = ({ 1, 2, 3 });
    CHECK_EQ(implode(victim, (: spoil :)), 6);
    CHECK_EQ(victim[2], 100);
    return 1;
}

mixed fail_on(mixed a, mixed b) {
    return a + b / (b - 3);   // fails on a 3
}

mixed test_implode_callback_error() {
    CHECK(catch(implode(({ 1, 2, 3, 4 }), (: fail_on :))));
    CHECK_EQ(implode(({ 1, 4 }), (: fail_on :)), 5);
    return 1;
}

// The fold's function destructs its own object: the fold stops with an
// error, and nothing is left half done.
mixed test_implode_callback_destructs_its_object() {
    object ob = clone_object("/strings/lib/folder");
    function f = ob->query_fold();
    CHECK(catch(implode(({ 1, 2, 3, 4 }), f)));
    CHECK(!objectp(ob));
    CHECK_EQ(implode(({ 1, 2, 3 }), (: $1 + $2 :)), 6);
    return 1;
}

mixed test_argument_errors() {
    mixed n = 1;
    CHECK_EQ(catch(explode(n, ",")), "*Bad argument 1 to explode()\nExpected: string Got: 1.\n");
    CHECK_EQ(catch(implode(({ }), n)), "*Bad argument 2 to implode()\nExpected: string or function Got: 1.\n");
    return 1;
}
