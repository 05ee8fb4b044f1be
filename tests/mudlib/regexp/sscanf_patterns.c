// sscanf's "%(" conversion: a pattern that must match at the position, or
// that ends a "%s" before it.
#include "/include/test.h"

mixed test_pattern_at_the_position() {
    string a, b;
    int n;
    CHECK_EQ(sscanf("abc123def", "%([a-z]+)%d%s", a, n, b), 3);
    CHECK_EQ(a, "abc");
    CHECK_EQ(n, 123);
    CHECK_EQ(b, "def");
    // The pattern must match right at the position.
    a = "unset";
    CHECK_EQ(sscanf("123abc", "%([a-z]+)", a), 0);
    CHECK_EQ(a, "unset");
    CHECK_EQ(sscanf("get sword", "%(get|take) %s", a, b), 2);
    CHECK_EQ(a, "get");
    CHECK_EQ(b, "sword");
    CHECK_EQ(sscanf("x(y)", "x%(\\(y\\))", a), 1);
    CHECK_EQ(a, "(y)");
    return 1;
}

mixed test_pattern_after_a_string() {
    string a, b, c;
    CHECK_EQ(sscanf("put the coin in the box", "put %s%( in | on )%s", a, b, c), 3);
    CHECK_EQ(a, "the coin");
    CHECK_EQ(c, "the box");
    CHECK_EQ(b, " in ");
    CHECK_EQ(sscanf("name: Bob  Smith", "name: %s%( +)%s", a, b, c), 3);
    CHECK_EQ(a, "Bob");
    CHECK_EQ(b, "  ");
    CHECK_EQ(c, "Smith");
    CHECK_EQ(sscanf("abc", "%s%*([0-9]+)", a), 1);
    CHECK_EQ(a, "abc");
    return 1;
}

mixed test_pattern_errors() {
    string a;
    CHECK_EQ(catch(sscanf("abc", "%([a-z)", a)), "*unmatched []\n");
    CHECK_EQ(catch(sscanf("abc", "%(a", a)), "*Bad regexp format: '%(a' in sscanf format string\n");
    return 1;
}
