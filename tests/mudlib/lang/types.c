// Type rules that show at run time: promotions on initialisers and
// assignments, 0 fitting every type, casts that convert nothing, the
// run-time checks of typed arrays, folded sizeof of a literal.
#include "/include/test.h"

int gi = 1.5;            // converted to int
float gf = 2;            // converted to float

mixed v(mixed x) { return x; }

mixed test_promotions() {
    int i = 2.75;
    float f = 3;
    mixed m;
    CHECK(gi == 1 && gf == 2.0 && i == 2 && f == 3.0);
    i = 9.99;
    f = 7;
    CHECK(i == 9 && f == 7.0);
    m = f;
    CHECK(m / 2 == 3.5);         // a float, not an int
    // Through mixed nothing is converted: a run-time check guards int.
    CHECK(catch(i = v(5.5)) == "*Trying to put float in int\n");
    CHECK(i == 9);
    return 1;
}

mixed test_zero_fits_every_type() {
    string s = 0;
    object o = 0;
    mapping m = 0;
    function f = 0;
    int *a = 0;
    CHECK(!s && !o && !m && !f && !a);
    return 1;
}

mixed test_casts_convert_nothing() {
    mixed x = "text";
    CHECK((string)x == "text");
    CHECK((int)v(2.5) == 2.5);   // only the compile-time type changes
    return 1;
}

int first_int(int *a) { return a[0]; }

mixed test_typed_array_elements_are_checked() {
    mixed *bad = ({ "s" });
    CHECK(catch(first_int(bad)) == "*Trying to put string in int\n");
    CHECK(first_int(({ 4 })) == 4 && first_int(({ 0 })) == 0);
    return 1;
}

mixed test_sizeof_literal_folds() {
    CHECK(sizeof(({ 1, 2, 3 })) == 3 && sizeof(({})) == 0);
    return 1;
}
