// Every form of function pointer and the ways to call them.
#include "/include/test.h"

// Each test makes one or more pointers, evaluates them and compares the result, with CHECK
// returning the failed condition as text. The global base is shared: two tests change it after
// making a pointer, to show that it is read at call time, and put back 100 at the end because the
// anonymous function's expected 2 * 3 + 100 = 106 relies on it.
int base = 100;

int add(int a, int b) { return a + b; }
int plus_base(int a) { return a + base; }

mixed test_local_function_pointer() {
    function f = (: add :);
    // The bound 10 goes ahead of the call's argument, so evaluate(g, 1) runs add(10, 1).
    function g = (: add, 10 :);
    CHECK(evaluate(f, 2, 3) == 5);
    CHECK((*f)(4, 5) == 9);
    CHECK(evaluate(g, 1) == 11);
    return 1;
}

mixed test_functional_with_parameters() {
    function f = (: $1 * $2 + 1 :);
    CHECK(evaluate(f, 3, 4) == 13);
    return 1;
}

mixed test_captured_values() {
    int x = 7;
    // $(x) is evaluated while the pointer is made, so the later 1000 has no effect: 7 + 1 = 8.
    function f = (: $(x) + $1 :);
    x = 1000;
    CHECK(evaluate(f, 1) == 8);
    return 1;
}

mixed test_functional_uses_globals_and_functions() {
    function f = (: plus_base($1) :);
    base = 5;
    CHECK(evaluate(f, 1) == 6);
    base = 100;
    return 1;
}

mixed test_anonymous_function() {
    function f = function(int a, int b) {
        int t = a * b;
        return t + base;
    };
    function counter = function(int n) {
        int total = 0;
        for (int i = 0; i < n; i++)
            total += i;
        return total;
    };
    CHECK(evaluate(f, 2, 3) == 106);
    CHECK(evaluate(counter, 5) == 10);
    return 1;
}

mixed test_global_variable_pointer() {
    function f = (: base :);
    base = 77;
    CHECK(evaluate(f) == 77);
    base = 100;
    return 1;
}

mixed test_pointer_passed_on() {
    function twice = function(function g, int v) { return evaluate(g, evaluate(g, v)); };
    // The inner call gives 1 + 3 = 4, the outer one 4 + 3 = 7.
    CHECK(evaluate(twice, (: $1 + 3 :), 1) == 7);
    return 1;
}

mixed test_efun_pointer() {
    function f = (: this_object :);
    function g = (: efun::this_object :);
    CHECK(evaluate(f) == this_object());
    CHECK(evaluate(g) == this_object());
    return 1;
}
