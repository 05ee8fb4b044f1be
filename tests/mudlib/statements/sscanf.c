// sscanf assigns its conversions to the lvalues in the order written,
// whatever kind each lvalue is.
#include "/include/test.h"

int g;
mixed *arr = ({ 0, 0 });

mixed test_targets_in_written_order() {
    int a, b;
    string rest;
    CHECK(sscanf("12 and 34 left", "%d and %d %s", a, b, rest) == 3);
    CHECK(a == 12 && b == 34 && rest == "left");
    return 1;
}

mixed test_mixed_lvalue_kinds() {
    string k;
    CHECK(sscanf("key=7,8", "%s=%d,%d", k, g, arr[1]) == 3);
    CHECK(k == "key" && g == 7 && arr[1] == 8);
    return 1;
}

mixed test_partial_match() {
    int a = -1, b = -1;
    CHECK(sscanf("5 x", "%d %d", a, b) == 1);
    CHECK(a == 5 && b == -1);
    return 1;
}
