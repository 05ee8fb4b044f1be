// regexp in its string and array forms, and reg_assoc.
#include "/include/test.h"

// The pieces of reg_assoc joined with "|" (empty pieces stay visible).
string pieces(string *a) { return implode(a, "|"); }

mixed test_single_string() {
    // Backslashes are halved by the string literal first: "\\<the\\>" reaches regexp as \<the\>,
    // which needs word borders and so misses the "the" in "other".
    mixed *cases = ({
        // pattern, subject, matches
        ({ "a|b", "xb", 1 }), ({ "(ab)+", "xababy", 1 }), ({ "^b", "ab", 0 }),
        ({ "b$", "ab", 1 }), ({ "$", "anything", 1 }), ({ "$", "", 1 }),
        ({ "\\<the\\>", "in the end", 1 }), ({ "\\<the\\>", "other", 0 }),
        ({ "x*", "", 1 }), ({ "[a-]", "-", 1 }), ({ "[a-]", "b", 0 }), ({ "[]]", "]", 1 }),
        ({ "\\(", "f(x)", 1 }), ({ "\\(", "fx", 0 }), ({ "[0-9][0-9]*", "abc", 0 }),
        ({ "^[a-z]+ [0-9]+$", "get 12", 1 }), ({ "^[a-z]+ [0-9]+$", "get 12 more", 0 }),
        ({ "colou?r", "my colour", 1 }), ({ "gr[ae]y", "grey", 1 }), ({ "gr[^ae]y", "grey", 0 }),
    });
    // Stops at the first mismatch and returns its text in place of 1, with subject, pattern and
    // result.
    foreach (mixed *c in cases)
        if (regexp(c[1], c[0]) != c[2])
            return sprintf("regexp(%O, %O): got %O", c[1], c[0], regexp(c[1], c[0]));
    return 1;
}

mixed test_array_forms() {
    string *words = ({ "apple", "banana", "cherry", "avocado" });
    // The 7 and the nested array are not strings. They are left out of the matching result and of
    // the inverted one below.
    mixed *mixed_list = ({ "a1", 7, "b2", ({ "a" }), "a3" });
    CHECK_EQ(listing(regexp(words, "^a")), "apple,avocado");
    // The third argument is a set of bits: 2 selects the elements that do not match, 1 puts the
    // position, counted from 1, before each element, and 3 does both.
    CHECK_EQ(listing(regexp(words, "^a", 2)), "banana,cherry");
    CHECK_EQ(listing(regexp(words, "an", 1)), "2,banana");
    CHECK_EQ(listing(regexp(words, "^a", 3)), "2,banana,3,cherry");
    CHECK_EQ(listing(regexp(words, "zzz")), "");
    CHECK_EQ(listing(regexp(mixed_list, "a")), "a1,a3");
    CHECK_EQ(listing(regexp(mixed_list, "a", 2)), "b2");
    // An empty array needs no pattern at all.
    CHECK_EQ(listing(regexp(({ }), "(")), "");
    return 1;
}

mixed test_errors() {
    // Being mixed, s can carry a string into the int argument, so the type is checked at run time.
    mixed s = "x";
    CHECK_EQ(catch(regexp("abc", "(a")), "*unmatched ()\n");
    CHECK_EQ(catch(regexp(({ "abc" }), "[z-a]")), "*invalid [] range\n");
    CHECK_EQ(catch(regexp("abc", "a\\")), "*Regular expression cannot end with '\\'.  Use \"\\\\\".\n");
    CHECK_EQ(catch(regexp("abc", "a", 1)), "*3rd argument illegal for regexp(string, string)\n");
    CHECK_EQ(catch(regexp(({ "abc" }), "a", s)),
             "*Bad argument 3 to regexp()\nExpected: int Got: \"x\".\n");
    CHECK_EQ(catch(regexp("abc", "a**")), "*nested *?+\n");
    return 1;
}

mixed test_reg_assoc() {
    // r[0] alternates between text and matches, beginning and ending with text. r[1] runs parallel
    // to it, with the token for a match and the fourth argument for text: "ab", "12", "cd" gives
    // 0, 7, 0.
    mixed r = reg_assoc("ab12cd", ({ "[0-9]+" }), ({ 7 }), 0);
    CHECK_EQ(pieces(r[0]), "ab|12|cd");
    CHECK_EQ(listing(r[1]), "0,7,0");
    r = reg_assoc("no digits", ({ "[0-9]+" }), ({ 7 }), -1);
    CHECK_EQ(pieces(r[0]), "no digits");
    CHECK_EQ(listing(r[1]), "-1");
    r = reg_assoc("anything", ({ }), ({ }), "d");
    CHECK_EQ(pieces(r[0]), "anything");
    CHECK_EQ(listing(r[1]), "d");
    // Without a fourth argument the text entries get 0. Four matches give nine pieces; the first
    // and last are empty because the subject starts and ends with a match.
    r = reg_assoc("x=1, y=22", ({ "[a-z]+", "[0-9]+" }), ({ "NAME", "NUM" }));
    CHECK_EQ(pieces(r[0]), "|x|=|1|, |y|=|22|");
    CHECK_EQ(listing(r[1]), "0,NAME,0,NUM,0,NAME,0,NUM,0");
    return 1;
}

mixed test_reg_assoc_choice() {
    // A match right at the position wins at once, even over an earlier
    // listed pattern that matches later; otherwise the earliest match,
    // the lower index on a tie.
    mixed r = reg_assoc("abc", ({ "c", "a", "ab" }), ({ 1, 2, 3 }));
    // At "a" the second pattern wins although "c" is listed first, and "ab" loses by its index.
    // From "b" on, only "c" still matches, so "b" becomes text.
    CHECK_EQ(pieces(r[0]), "|a|b|c|");
    CHECK_EQ(listing(r[1]), "0,2,0,1,0");
    r = reg_assoc("xab", ({ "ab", "a" }), ({ 1, 2 }));
    // Both patterns first match at the "a", so the lower index takes "ab" with token 1.
    CHECK_EQ(pieces(r[0]), "x|ab|");
    CHECK_EQ(listing(r[1]), "0,1,0");
    // Empty matches move on one byte; the skipped byte joins the text after.
    r = reg_assoc("ab", ({ "x*" }), ({ 9 }));
    // The empty match at 0 skips "a", which becomes the text before the empty match at 1; "b" is
    // then left as the tail.
    CHECK_EQ(pieces(r[0]), "||a||b");
    CHECK_EQ(listing(r[1]), "0,9,0,9,0");
    return 1;
}

mixed test_reg_assoc_errors() {
    mixed n = 5;
    CHECK_EQ(catch(reg_assoc("a", ({ "a" }), ({ 1, 2 }))), "*Pattern and token array sizes must be identical.\n");
    CHECK_EQ(catch(reg_assoc("a", ({ "a", 3 }), ({ 1, 2 }))), "*Non-string found in pattern array.\n");
    // The broken second pattern raises its error even though the first one would match at once.
    CHECK_EQ(catch(reg_assoc("a", ({ "a", "(" }), ({ 1, 2 }))), "*unmatched ()\n");
    CHECK(catch(reg_assoc("a", ({ "a" }), n)));
    return 1;
}
