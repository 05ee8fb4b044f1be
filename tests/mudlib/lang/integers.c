// 32-bit integers: literals at the limits, wrap-around of every operator,
// INT_MIN / -1 at run time and in folded constants and case labels.
#include "/include/test.h"

// Passing a value through a call keeps it from being a constant, so the arithmetic on it happens
// at run time instead of being folded.
int id(int x) { return x; }

int label(int x) {
    switch (x) {
    case (-2147483647 - 1) / -1: return 1;    // folds to INT_MIN
    // The remainder is 0, so this label is 5; the one below is -2147483647.
    case (-2147483647 - 1) % -1 + 5: return 2;
    case -2147483648 + 1: return 3;
    }
    return 0;
}

mixed test_literals() {
    int min = -2147483648;
    CHECK(min == -2147483647 - 1);
    CHECK(min < 0 && min - 1 == 2147483647);
    CHECK(0x7fffffff == 2147483647 && 0x10 == 16 && 0X1f == 31);
    // A leading zero does not make a number octal, though '\101' below is an octal escape.
    CHECK(0777 == 777);
    CHECK(0xFFFFFFFF == 2147483647);          // saturates
    CHECK(99999999999 == 2147483647);
    CHECK('A' == 65 && '\e' == 27 && '\x41' == 65 && '\101' == 65);
    return 1;
}

mixed test_wraparound() {
    int max = id(2147483647), min = id(-2147483648);
    CHECK(max + 1 == min && min - 1 == max);
    // Twice max is 2^32 - 2, which wraps to -2; min * -1 is 2^31, which wraps back to min.
    CHECK(max * 2 == -2 && min * -1 == min);
    CHECK(-min == min);
    CHECK(min / -1 == min && min % -1 == 0);
    CHECK(1 << 31 == min && 1 << 32 == 1 && 1 << 33 == 2);  // count mod 32
    CHECK(min >> 31 == -1 && -8 >> 1 == -4);
    CHECK(~0 == -1 && ~min == max);
    return 1;
}

mixed test_assignment_wraparound() {
    int x = id(2147483647);
    x++;
    CHECK(x == -2147483648);
    x--;
    CHECK(x == 2147483647);
    x += 1;
    CHECK(x == -2147483648);
    x /= -1;
    CHECK(x == -2147483648);
    x %= -1;
    CHECK(x == 0);
    x = 1;
    x <<= 33;
    CHECK(x == 2);
    // -1 mod 32 is 31, and 2 << 31 is 2^32, whose low 32 bits are 0.
    x <<= -1;                            // the count is taken mod 32
    CHECK(x == 0);
    x = id(-2147483648);
    x *= -1;
    CHECK(x == -2147483648);
    x -= 1;
    CHECK(x == 2147483647);
    CHECK(id(1) << id(-1) == -2147483648 && id(-1) >> id(33) == -1);
    return 1;
}

mixed test_float_to_int_saturates() {
    float big = 340000000000000000000000000000000000000.0;
    float inf = big * 10, nan = inf - inf;
    // l starts at 5 so that its final 0 must come from converting nan and not from a variable left
    // alone.
    int i = 0, j = 0, k = 0, l = 5;
    i += big;
    j -= big;
    k += inf;
    l += nan;
    CHECK(i == 2147483647 && j == -2147483648 && k == 2147483647 && l == 0);
    return 1;
}

mixed test_folded_limits() {
    CHECK(label(-2147483647 - 1) == 1);
    CHECK(label(5) == 2);
    CHECK(label(-2147483647) == 3);
    CHECK(label(0) == 0);
    return 1;
}
