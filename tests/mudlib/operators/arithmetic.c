// Integer and float arithmetic, wrapping, folding and the small-push forms.
#include "/include/test.h"

// A value passed through a call is not known to the compiler, so the operators below run at run
// time and are not folded.
int id(int x) { return x; }

mixed test_integer_operators() {
    int a = 17, b = 5;
    CHECK(a + b == 22);
    CHECK(a - b == 12);
    CHECK(a * b == 85);
    CHECK(a / b == 3);
    CHECK(a % b == 2);
    CHECK(-a == -17);
    // Division cuts off toward zero, and the remainder takes the sign of the dividend: -3 * 5 + -2
    // is -17 again.
    CHECK(-a / b == -3);
    CHECK(-a % b == -2);
    return 1;
}

mixed test_wrapping() {
    int max = 2147483647, min = -2147483647 - 1;
    CHECK(max + 1 == min);
    CHECK(min - 1 == max);
    // This is the one quotient that does not fit: 2147483648 wraps back to the minimum. It must
    // not stop the driver.
    CHECK(id(min) / id(-1) == min);
    CHECK(id(min) % id(-1) == 0);
    CHECK(-min == min);
    // The product 4294967294 is 2 short of 2 to the power of 32, so it wraps to -2.
    CHECK(max * 2 == -2);
    return 1;
}

mixed test_constant_folding() {
    CHECK(1 + 2 * 3 == 7);
    CHECK((1 + 2) * 3 == 9);
    // The same overflow with constants, so that the compiler's own arithmetic has to agree with
    // the run-time result.
    CHECK((-2147483647 - 1) / -1 == -2147483647 - 1);
    CHECK((-2147483647 - 1) % -1 == 0);
    CHECK(7 % 3 == 1 && 1 << 4 == 16 && -16 >> 2 == -4);
    return 1;
}

mixed test_number_encodings() {
    // Each literal goes through another instruction form.
    int *v;
    // The values sit on both sides of the limits at 64, 256 and 32768.
    v = ({ 0, 1, 63, 64, 255, 256, -1, -255, -256, 32767, 32768, -32768, -32769 });
    CHECK(v[0] + v[1] + v[2] == 64);
    CHECK(v[3] == 64 && v[4] == 255 && v[5] == 256);
    CHECK(v[6] == -1 && v[7] == -255 && v[8] == -256);
    CHECK(v[9] == 32767 && v[10] == 32768);
    CHECK(v[11] == -32768 && v[12] == -32769);
    CHECK(v[10] - v[9] == 1 && v[11] - v[12] == 1);
    return 1;
}

mixed test_floats() {
    float f = 1.5;
    CHECK(f * 2 == 3.0);
    CHECK(f + 1 == 2.5);
    CHECK(7 / 2.0 == 3.5);
    CHECK(-f == -1.5);
    return 1;
}

mixed test_increments() {
    int i = 5, j;
    j = i++;
    CHECK(j == 5 && i == 6);
    j = ++i;
    CHECK(j == 7 && i == 7);
    j = i--;
    CHECK(j == 7 && i == 6);
    j = --i;
    CHECK(j == 5 && i == 5);
    i++;
    ++i;
    CHECK(i == 7);
    return 1;
}

int gint = 1.5;       // converted to int
float gfloat = 3;     // converted to float

mixed test_promotions() {
    float f = 2;
    int i = 2.75;
    CHECK(gint == 1 && gfloat == 3.0);
    CHECK(f == 2.0 && i == 2);
    f = 7;
    // Conversion drops the fraction, so -2.5 becomes -2 and not -3.
    i = -2.5;
    CHECK(f / 2 == 3.5 && i == -2);
    return 1;
}
