// Calls between functions, recursion, prototypes, varargs and spread arguments.
#include "/include/test.h"

// Small helpers turn the arguments they receive into one number, and the tests compare that number
// with the expected one. This prototype lets a test above the definition call later().
int later(int x);

int fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }

// Each argument has its own decimal place, so 1, 2, 3 gives 321 and a swapped order shows.
int sum3(int a, int b, int c) { return a + b * 10 + c * 100; }
varargs int vsum3(int a, int b, int c) { return a + b * 10 + c * 100; }

varargs int count_args(int a, int b) { return (a ? 1 : 0) + (b ? 1 : 0); }

int gather(int first, int *rest...) {
    int n;
    foreach (int x in rest)
        n++;
    return first * 1000 + n;
}

mixed test_recursion() {
    CHECK(fact(10) == 3628800);
    return 1;
}

mixed test_prototype_then_definition() {
    CHECK(later(4) == 16);
    return 1;
}

int later(int x) { return x * x; }

mixed test_arguments_in_order() {
    CHECK(sum3(1, 2, 3) == 321);
    return 1;
}

mixed test_varargs() {
    CHECK(count_args() == 0);
    CHECK(count_args(5) == 1);
    CHECK(count_args(5, 6) == 2);
    return 1;
}

mixed test_spread_and_gather() {
    int *args = ({ 1, 2, 3 });
    CHECK(vsum3(args...) == 321);
    // The spread follows the 4, so a, b, c are 4, 1, 2: 4 + 10 + 200 = 214, and the last 3 is
    // dropped.
    CHECK(vsum3(4, args...) == 214);
    CHECK(gather(7, 8, 9) == 7002);
    CHECK(gather(7) == 7000);
    return 1;
}

int side;
void set_side(int v) { side = v; }

mixed test_void_function() {
    set_side(42);
    CHECK(side == 42);
    return 1;
}
