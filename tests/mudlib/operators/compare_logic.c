// Comparisons, && and || with short circuits, and the bitwise operators.
#include "/include/test.h"

int calls;
// Counts how many operands were really evaluated, and passes the value through unchanged.
int touch(int v) { calls++; return v; }

mixed test_comparisons() {
    int a = 3, b = 4;
    CHECK(a < b && a <= b && b > a && b >= a && a != b && !(a == b));
    CHECK(a <= 3 && a >= 3);
    CHECK("abc" < "abd" && "b" > "abc");
    CHECK(1.5 < 2);
    return 1;
}

mixed test_short_circuit() {
    calls = 0;
    CHECK(!(touch(0) && touch(1)));
    CHECK(calls == 1);
    calls = 0;
    CHECK(touch(2) || touch(3));
    CHECK(calls == 1);
    calls = 0;
    // A chain jumps straight to its end.
    CHECK((touch(1) && touch(0) && touch(1) && touch(1)) == 0);
    // The second operand is 0 and decides the result, so the last two are not evaluated.
    CHECK(calls == 2);
    calls = 0;
    // The chain ends at the first true operand, the third, and gives its value 5.
    CHECK((touch(0) || touch(0) || touch(5) || touch(1)) == 5);
    CHECK(calls == 3);
    return 1;
}

mixed test_logical_values() {
    // && and || give the deciding operand itself, not 1.
    CHECK((3 && 4) == 4);
    CHECK((0 || "x") == "x");
    CHECK((0 && 1) == 0);
    CHECK(!0 == 1 && !5 == 0);
    return 1;
}

mixed test_bitwise() {
    int x = 0x0f;
    CHECK((x & 0x3c) == 0x0c);
    CHECK((x | 0x30) == 0x3f);
    CHECK((x ^ 0xff) == 0xf0);
    // Inverting all bits of 15 gives -15 - 1, which is -16.
    CHECK(~x == -16);
    CHECK(x << 2 == 60);
    CHECK(x >> 2 == 3);
    return 1;
}
