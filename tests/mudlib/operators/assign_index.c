// Assignment operators, indexing, ranges and lvalues.
#include "/include/test.h"

int *garr;

mixed test_assignment_operators() {
    int x = 10;
    string s = "a";
    // Each line works on the value left by the one before it, so these lines cannot be reordered
    // or dropped singly.
    x += 5;  CHECK(x == 15);
    x -= 3;  CHECK(x == 12);
    x *= 2;  CHECK(x == 24);
    x /= 5;  CHECK(x == 4);
    x %= 3;  CHECK(x == 1);
    x |= 6;  CHECK(x == 7);
    x &= 5;  CHECK(x == 5);
    x ^= 1;  CHECK(x == 4);
    x <<= 2; CHECK(x == 16);
    x >>= 3; CHECK(x == 2);
    CHECK((x = 9) == 9);
    CHECK((x += 1) == 10);
    s += "b";
    // Adding a number to a string appends its decimal digits.
    s += 1;
    CHECK(s == "ab1");
    return 1;
}

mixed test_indexing() {
    int *a = ({ 10, 20, 30, 40 });
    mapping m = ([ "k" : 1 ]);
    string s = "hello";
    CHECK(a[0] == 10 && a[3] == 40);
    // The < counts from the end: in four elements <1 is index 3 and <4 is index 0.
    CHECK(a[<1] == 40 && a[<4] == 10);
    a[1] = 21;
    a[<1] += 1;
    CHECK(a[1] == 21 && a[3] == 41);
    m["k"]++;
    m["new"] = 5;
    // A key that is not in the mapping reads as 0.
    CHECK(m["k"] == 2 && m["new"] == 5 && m["none"] == 0);
    CHECK(s[0] == 'h' && s[<1] == 'o');
    s[0] = 'j';
    CHECK(s == "jello");
    return 1;
}

mixed test_ranges() {
    int *a = ({ 1, 2, 3, 4, 5 });
    int *b = a[1..3];
    string s = "abcdef";
    CHECK(b[0] == 2 && b[2] == 4);
    b = a[2..];
    CHECK(b[0] == 3 && b[<1] == 5);
    b = a[<2..];
    CHECK(b[0] == 4);
    CHECK(s[1..2] == "bc");
    // In six characters <2 is index 4, so the range covers 2 to 4, both ends included.
    CHECK(s[2..<2] == "cde");
    CHECK(s[<3..<2] == "de");
    // The new text need not be as long as the range: three characters replace two, and the string
    // grows from 6 to 7.
    s[1..2] = "XYZ";
    CHECK(s == "aXYZdef");
    return 1;
}

mixed test_global_lvalues() {
    garr = ({ 1, 2 });
    garr[0] = 7;
    // The element already changed above is read here, so the sum is 2 + 7.
    garr[1] += garr[0];
    CHECK(garr[0] == 7 && garr[1] == 9);
    return 1;
}

mixed test_array_and_mapping_literals() {
    mixed *a = ({ 1, "two", ({ 3 }), ([ 4 : 5 ]) });
    // A comma after the last pair is allowed and adds no entry.
    mapping m = ([ "x" : ({ 1, 2 }), "y" : 0, ]);
    int *sum = ({ 1, 2 }) + ({ 3 });
    CHECK(a[1] == "two" && a[2][0] == 3 && a[3][4] == 5);
    CHECK(m["x"][1] == 2);
    CHECK(sum[2] == 3);
    return 1;
}
