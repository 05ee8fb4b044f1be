// The float efuns: values, whole-valued rounding and the domain errors.
#include "/include/test.h"

// A float multiplies by a float but takes no bitwise operator.
int is_float(mixed x) { return catch(x & 1) && !catch(x * 1.0); }

// Whether two floats agree to about single precision.
int near(float a, float b) {
    // The arguments are not interchangeable: the tolerance is taken from b, so pass the wanted
    // value second.
    float d = a - b;
    if (d < 0.0)
        d = -d;
    // The relative part scales with b and the constant keeps some room when b is 0. For 1024.0 the
    // allowed gap is 0.1024 + 0.00001 = 0.10241.
    return d <= 0.0001 * (b < 0.0 ? -b : b) + 0.00001;
}

mixed test_values() {
    // The efuns run while the table is built, so an error in one ends the test before any row is
    // compared.
    mixed *cases = ({
        ({ "cos", cos(0.0), 1.0 }),
        ({ "sin", sin(1.5707963), 1.0 }),
        ({ "tan", tan(0.7853982), 1.0 }),
        ({ "asin", asin(1.0), 1.5707963 }),
        ({ "acos", acos(-1.0), 3.1415927 }),
        ({ "atan", atan(1.0), 0.7853982 }),
        ({ "sqrt", sqrt(2.0), 1.4142136 }),
        ({ "sqrt 0", sqrt(0.0), 0.0 }),
        ({ "log", log(2.7182818), 1.0 }),
        ({ "log10", log10(1000.0), 3.0 }),
        ({ "exp", exp(1.0), 2.7182818 }),
        ({ "pow", pow(2.0, 10.0), 1024.0 }),
        ({ "pow fraction", pow(9.0, 0.5), 3.0 }),
    });
    // The type test comes first, so near() is never handed something that is not a float.
    foreach (mixed *c in cases)
        if (!is_float(c[1]) || !near(c[1], c[2]))
            return c[0] + ": got " + c[1] + ", wanted " + c[2];
    return 1;
}

mixed test_floor_and_ceil_give_whole_floats() {
    CHECK(is_float(floor(2.5)));
    // Whole floats this small are exact, so equality needs no tolerance. The negative cases tell
    // floor from cutting off the fraction: -2.5 goes to -3.0.
    CHECK_EQ(floor(2.5), 2.0);
    CHECK_EQ(floor(-2.5), -3.0);
    CHECK_EQ(ceil(2.5), 3.0);
    CHECK_EQ(ceil(-2.5), -2.0);
    CHECK_EQ(ceil(7.0), 7.0);
    return 1;
}

mixed test_domain_errors() {
    // Each call is wrapped in a function so that it runs inside the catch below, not while the
    // table is built. A wanted 0 means that no error is raised.
    mixed *cases = ({
        ({ (: asin(-1.5) :), "*math: asin(x) with (x < -1.0)\n" }),
        ({ (: asin(1.0001) :), "*math: asin(x) with (x > 1.0)\n" }),
        ({ (: acos(-2.0) :), "*math: acos(x) with (x < -1.0)\n" }),
        ({ (: acos(1.5) :), "*math: acos(x) with (x > 1.0)\n" }),
        ({ (: sqrt(-1.0) :), "*math: sqrt(x) with (x < 0.0)\n" }),
        ({ (: log(0.0) :), "*math: log(x) with (x <= 0.0)\n" }),
        ({ (: log(-3.0) :), "*math: log(x) with (x <= 0.0)\n" }),
        ({ (: log10(0.0) :), "*math: log10(x) with (x <= 0.0)\n" }),
        ({ (: log10(-0.5) :), "*math: log10(x) with (x <= 0.0)\n" }),
        // the edges of the domains are allowed
        ({ (: asin(-1.0) :), 0 }),
        ({ (: acos(1.0) :), 0 }),
        ({ (: sqrt(0.0) :), 0 }),
        // overflow follows the floating-point rules, without an error
        ({ (: exp(1000.0) :), 0 }),
        ({ (: pow(10.0, 100.0) :), 0 }),
        ({ (: tan(1.5707964) :), 0 }),
    });
    // Starts at 0 and rises after each passed row, so the message gives the row's index.
    int i;
    foreach (mixed *c in cases) {
        mixed err = catch(evaluate(c[0]));
        if (err != c[1])
            return "case " + i + ": got " + show(err) + ", wanted " + show(c[1]);
        i++;
    }
    return 1;
}

mixed test_wrong_types_are_argument_errors() {
    mixed x = "1.0";
    CHECK(catch(sqrt(x)) != 0);
    // An int is refused as well; these efuns do not convert it to a float.
    x = 4;
    CHECK(catch(cos(x)) != 0);
    CHECK(catch(pow(2.0, x)) != 0);
    return 1;
}

mixed test_random() {
    int i, r, low, high, big;
    // Bounds of zero or less give 0 instead of an error.
    CHECK_EQ(random(0), 0);
    CHECK_EQ(random(-5), 0);
    CHECK_EQ(random(-2147483648), 0);
    CHECK_EQ(random(1), 0);
    // Both start outside the range of random(10), so the first draw replaces them.
    low = 100; high = -1;
    for (i = 0; i < 2000; i++) {
        r = random(10);
        if (r < low) low = r;
        if (r > high) high = r;
        // the generator has more than 15 bits: large bounds give large values
        if (random(2147483647) > 65536)
            big++;
    }
    // With 2000 draws, missing either end of 0 to 9 is practically impossible.
    CHECK_EQ(low, 0);
    CHECK_EQ(high, 9);
    // About one draw in 32768 falls at or below 65536, so nearly all 2000 should count; a 15-bit
    // generator would score 0.
    CHECK(big > 1900);
    return 1;
}
