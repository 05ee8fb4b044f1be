// sscanf: each conversion, how %s finds its end, skips, partial matches
// that leave variables alone, and the format errors.
#include "/include/test.h"

mixed err(function f) {
    mixed e = catch(evaluate(f));
    return e ? e : "no error";
}

mixed test_conversions() {
    int n, m;
    string s, t;
    float f;
    CHECK(sscanf("12 abc", "%d %s", n, s) == 2 && n == 12 && s == "abc");
    CHECK(sscanf("key=val", "%s=%s", s, t) == 2 && s == "key" && t == "val");
    CHECK(sscanf("  -42x", "%dx", n) == 1 && n == -42);
    CHECK(sscanf("ff 0x1A", "%x %x", n, m) == 2 && n == 255 && m == 26);
    CHECK(sscanf("-2.5", "%f", f) == 1 && f == -2.5);
    CHECK(sscanf("100%", "%d%%", n) == 1 && n == 100);
    return 1;
}

mixed test_string_ends() {
    string a, b;
    int n;
    CHECK(sscanf("abc123", "%s%d", a, n) == 2 && a == "abc" && n == 123);
    CHECK(sscanf("x.5", "%s%f", a, n) == 2 && a == "x");
    CHECK(sscanf("one, two, three", "%s, %s", a, b) == 2 && a == "one" && b == "two, three");
    CHECK(sscanf("no sep", "%s=%s", a, b) == 0);
    CHECK(sscanf("abc", "%s", a) == 1 && a == "abc");
    CHECK(sscanf("ab0x1f", "%s%x", a, n) == 2 && a == "ab" && n == 31);
    CHECK(sscanf("50%off", "%s%%%s", a, b) == 2 && a == "50" && b == "off");
    CHECK(sscanf("abc", "a%sc", a) == 1 && a == "b");
    CHECK(sscanf("abc", "%*s") == 1);          // a skip is counted
    CHECK(sscanf("x", "", a) == 1 && a == "x"); // the rest fills a slot
    return 1;
}

mixed test_skips_and_leftovers() {
    int n = -1;
    string s = "old", rest;
    CHECK(sscanf("7 8", "%*d %d", n) == 2 && n == 8);
    CHECK(sscanf("ab", "%d", n) == 0 && n == 8);         // unchanged
    CHECK(sscanf("5", "%d %s", n, s) == 1 && n == 5 && s == "old");
    CHECK(sscanf("abc", "x%s", s) == 0 && s == "old");
    CHECK(sscanf("12 and more", "%d", n, rest) == 2 && rest == " and more");
    return 1;
}

mixed test_format_errors() {
    int n;
    string a, b;
    CHECK(err((: sscanf("1", "%d%", $(n)) :)) == "*Format string cannot end in '%' in sscanf()\n");
    CHECK(err((: sscanf("1", "%q", $(n)) :)) == "*Bad type : '%q' in sscanf() format string\n");
    CHECK(err((: sscanf("ab", "%s%s", $(a), $(b)) :)) == "*Illegal to have 2 adjacent %s's in format string in sscanf()\n");
    CHECK(err((: sscanf("1 2", "%d %d") :)) == "*Too few arguments to sscanf()\n");
    return 1;
}
