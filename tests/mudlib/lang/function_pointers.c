// Every kind of function pointer with bound and call arguments, captured
// values, the object and program they run in, and calling errors.
#include "/include/test.h"

inherit "/lang/lib/over";

// Each test that reads g assigns it first, so neither this value nor the order of the tests
// matters.
int g = 1;

string name() { return "derived"; }
// Packs the arguments into decimal digits, so the result shows which value landed in which
// position: (1, 2, 3) gives 123, and a missing third gives 120.
int join(int a, int b, int c) { return a * 100 + b * 10 + c; }
// Only a prototype: a pointer to it can be made, and the error appears when the pointer is called.
int never_defined(int x);

mixed test_local_function_pointers() {
    function f = (: join :), b1 = (: join, 1 :), b2 = (: join, 1, 2 :);
    CHECK(evaluate(f, 1, 2, 3) == 123 && (*f)(4, 5, 6) == 456);
    CHECK(evaluate(b1, 2, 3) == 123 && evaluate(b2, 3) == 123);
    CHECK(evaluate(b2) == 120);                // missing ones are 0
    CHECK(evaluate(b2, 3, 4, 5) == 123);       // extra ones dropped
    CHECK(catch(evaluate((: never_defined :), 1)) == "*Undefined lfun pointer called: never_defined\n");
    return 1;
}

mixed test_pointer_reaches_the_override() {
    // Made in the inherited code, the pointer calls the winning definition.
    CHECK(evaluate(pointer_to_name()) == "derived");
    CHECK(evaluate((: name :)) == "derived");
    // The plain call inside the inherited call_name() lands on the override too; the over:: prefix
    // is what reaches the base definition.
    CHECK(call_name() == "derived" && over::name() == "base");
    return 1;
}

mixed test_efun_pointers() {
    function fname = (: file_name :), self = (: this_object :);
    function co = (: call_other, this_object(), "join" :);
    CHECK(evaluate(self) == this_object());
    CHECK(evaluate(fname) == "/lang/function_pointers");    // the owner by default
    CHECK(evaluate(co, 1, 2, 3) == 123);                   // bound ones first
    CHECK(evaluate((: efun::this_object :)) == this_object());
    CHECK(evaluate((: efun::call_other, this_object(), "join", 1 :), 2, 3) == 123);
    CHECK(efun::this_object() == this_object());
    CHECK(catch(evaluate((: call_other :))) ==
          "*Too few arguments to efun call_other in efun pointer.\n");
    return 1;
}

mixed test_functionals() {
    int x = 5;
    function add = (: $1 + $2 :);
    function cap = (: $(x) * $1 :);
    function glob = (: g + $1 :);
    // Mixes a call argument, a captured value and a constant: evaluate(call, 3) runs join(3, 5,
    // 0), which is 350, although x is 100 by then.
    function call = (: join($1, $(x), 0) :);
    x = 100;
    CHECK(evaluate(add, 1, 2) == 3 && evaluate(add, 1, 2, 3) == 3);
    CHECK(evaluate(add, "a", "b") == "ab");
    CHECK(evaluate(cap, 2) == 10);              // captured when made
    g = 7;
    CHECK(evaluate(glob, 1) == 8);              // globals read when called
    CHECK(evaluate(call, 3) == 350);
    CHECK(evaluate((: $2 :), 1) == 0);          // a missing argument
    return 1;
}

mixed test_anonymous_functions() {
    // For 5 the loop multiplies 5, 4, 3 and 2 into r, giving 120. Called without an argument n is
    // 0, the loop is skipped and r stays 1.
    function fact = function(int n) {
        int r = 1;
        while (n > 1) r *= n--;
        return r;
    };
    function with_global = function(int n) { return n + g; };
    // Has no return statement, so evaluating it yields 0.
    function nothing = function() { };
    CHECK(evaluate(fact, 5) == 120);
    g = 3;
    CHECK(evaluate(with_global, 1) == 4);
    CHECK(evaluate(nothing) == 0);
    CHECK(evaluate(fact) == 1);
    return 1;
}

mixed test_pointers_as_values() {
    function f = (: $1 * 2 :), h = f;
    mapping m = ([ "double" : f ]);
    CHECK(f == h && f != (: $1 * 2 :));         // identity
    CHECK(evaluate(m["double"], 4) == 8);
    // The outer pointer takes no argument and returns the inner one, which the outer evaluate then
    // calls with 1.
    CHECK(evaluate(evaluate((: (: $1 + 1 :) :)), 1) == 2);   // nested
    CHECK(evaluate(7) == 7 && evaluate("s", 1, 2) == "s");   // not pointers
    return 1;
}

function make_counter() {
    int n = 10;
    // $(n) copies 10 into the pointer, so it works after the frame is gone. Nothing is counted:
    // the two calls give 10 + 1 and 10 + 2.
    return (: $(n) + $1 :);
}

mixed test_pointer_outlives_its_frame() {
    function c = make_counter();
    CHECK(evaluate(c, 1) == 11 && evaluate(c, 2) == 12);
    return 1;
}
