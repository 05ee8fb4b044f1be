// terminal_colour: tokens, the reset code, wrapping, filling, indenting,
// the colour state and the length limit.
#include "/include/test.h"
#include "/strings/text.h"

#define MAX 1048576   // "maximum string length" of the test world

mapping codes() { return ([ "RED": "<r>", "RESET": "<z>", "BLUE": "<b>" ]); }

mixed test_tokens_without_wrapping() {
    mixed *cases = ({
        // string, result
        ({ "a%^RED%^b", "a<r>b" }),
        ({ "a%^GREEN%^b", "aGREENb" }),
        ({ "%^RED%^%^BLUE%^x%^RESET%^", "<r><b>x<z>" }),
        ({ "100% sure%^RED%^", "100% sure<r>" }),
        ({ "%^%^", "" }),
        ({ "%^", "" }),
        ({ "a%^%^b", "ab" }),
        ({ "no tokens", "no tokens" }),
        ({ "", "" }),
        ({ "odd %^ mark", "odd  mark" }),
    });
    foreach (mixed *c in cases) {
        string got = terminal_colour(c[0], codes());
        if (got != c[1])
            return sprintf("terminal_colour(%O): got %O, wanted %O", c[0], got, c[1]);
    }
    CHECK_EQ(terminal_colour("a%^RED%^b", ([ "RED": 5 ])), "aREDb");
    return 1;
}

mixed test_reset_code_is_stored() {
    mapping m = ([ "RED": "x" ]), plain = ([ ]);
    CHECK_EQ(terminal_colour("%^RED%^", m), "x");
    CHECK_EQ(bytes(m["RESET"]), "255,249");
    m = ([ "RESET": "" ]);
    terminal_colour("a%^B%^", m);
    CHECK_EQ(bytes(m["RESET"]), "255,249");
    // With no token and no width nothing happens at all.
    CHECK_EQ(terminal_colour("plain", plain), "plain");
    CHECK(undefinedp(plain["RESET"]));
    // A width lays the text out, which needs the reset code.
    CHECK_EQ(terminal_colour("plain", plain, 20), "plain");
    CHECK_EQ(bytes(plain["RESET"]), "255,249");
    return 1;
}

mixed test_wrapping() {
    mixed *cases = ({
        // string, wrap, indent, result
        ({ "aaaa bbbb cccc", 10, 0, "aaaa bbbb<z>\ncccc" }),
        ({ "aa bbbb cccc", -10, 0, "aa bbbb<z>  \ncccc" }),
        ({ "abcdefghijkl", 5, 0, "abcde<z>\nfghij<z>\nkl" }),
        ({ "%^RED%^abcdefg", 5, 0, "<r>abcde<z>\n<r>fg" }),
        ({ "%^RED%^ab%^RESET%^cdefg", 5, 0, "<r>ab<z>cde<z>\nfg" }),
        ({ "abcdefghij", 6, 2, "abcdef<z>\n  ghij" }),
        ({ "one two three four", 9, 2, "one two<z>\n  three<z>\n  four" }),
        ({ "ab\ncd", -10, 2, "ab<z>        \n  cd" }),
        ({ "ab\n", 10, 2, "ab<z>\n" }),
        ({ "ab\n%^RED%^", 10, 2, "ab<z>\n<r>" }),
        ({ "ab\n\ncd", 10, 0, "ab<z>\n<z>\ncd" }),
        ({ "abc", 1, 0, "ab<z>\nc" }),
        ({ "abcdef", 4, 10, "abcd<z>\n  ef" }),
        ({ "abcdef", 4, -1, "abcd<z>\n  ef" }),
        ({ "a\tb", 20, 0, "a\tb" }),
        // a blank at the column past the width: its fill would be -1
        ({ "aaaa   bbbb", -5, 0, "aaaa <z>\nbbbb" }),
        // a tab that jumps past the width leaves the line unbroken until
        // the newline, whose fill would be negative
        ({ "abc\tdefg\nx", -5, 0, "abc\tdefg<z>\nx" }),
        // the colour state at the blank of a soft break
        ({ "%^RED%^aa %^BLUE%^bbbb", 5, 0, "<r>aa<z>\n<r><b>bbbb" }),
        ({ "aa %^BLUE%^bb cc", 6, 0, "aa <b>bb<z>\n<b>cc" }),
    });
    foreach (mixed *c in cases) {
        string got = terminal_colour(c[0], codes(), c[1], c[2]);
        if (got != c[3])
            return sprintf("terminal_colour(%O, %O, %O): got %O, wanted %O", c[0], c[1], c[2], got, c[3]);
    }
    return 1;
}

mixed test_colour_state_is_bounded() {
    // 70 codes of three bytes: the state keeps the first 66 (198 bytes).
    string s = repeat_string("%^RED%^", 70) + "abcdefg";
    string got = terminal_colour(s, codes(), 5);
    CHECK_EQ(got, repeat_string("<r>", 70) + "abcde<z>\n" + repeat_string("<r>", 66) + "fg");
    return 1;
}

mixed test_length_limit() {
    string got;
    got = terminal_colour(repeat_string("a", MAX - 7) + "%^RED%^", ([ "RED": "<<<<<<<<<<" ]));
    CHECK_EQ(text_length(got), MAX);
    CHECK_EQ(got[<8..], "a<<<<<<<");
    got = terminal_colour(repeat_string("ab ", MAX / 3), codes(), 10);
    CHECK_EQ(text_length(got), MAX);
    // A huge indent after a newline is cut at the limit too.
    got = terminal_colour("a\nb", codes(), 2000000000, -1);
    CHECK_EQ(text_length(got), MAX);
    CHECK_EQ(got[0..5], "a<z>\n ");
    CHECK_EQ(got[<1..], " ");
    // The fill of the widest fill-out mode as well.
    got = terminal_colour("a\nb", codes(), -2147483647 - 1, 5);
    CHECK_EQ(text_length(got), MAX);
    CHECK_EQ(got[0..5], "a<z>  ");
    return 1;
}

// Many generated inputs: every layout must come out the same length in
// its sizing and its writing walk (a difference stops the driver).
int seed = 12345;
int next_random(int n) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return (seed >> 8) % n;
}

mixed test_generated_layouts() {
    string *parts = ({ "a", "bb", " ", "  ", "\t", "\n", "%^RED%^", "%^RESET%^", "%^X%^", "word ", "%^", "%" });
    for (int i = 0; i < 300; i++) {
        string s = "", got;
        int n = next_random(30);
        for (int k = 0; k < n; k++)
            s += parts[next_random(12)];
        got = terminal_colour(s, codes(), next_random(25) - 12, next_random(12) - 3);
        CHECK(stringp(got));
    }
    return 1;
}

mixed test_argument_errors() {
    mixed x = "m";
    CHECK_EQ(catch(terminal_colour("a", x)),
             "*Bad argument 2 to terminal_colour()\nExpected: mapping Got: \"m\".\n");
    CHECK_EQ(catch(terminal_colour("a", ([ ]), x)),
             "*Bad argument 3 to terminal_colour()\nExpected: int Got: \"m\".\n");
    return 1;
}
