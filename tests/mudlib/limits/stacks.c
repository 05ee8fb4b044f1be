// Control-stack and value-stack limits: the errors come as LPC errors,
// are caught, and leave the machine usable.
#include "/include/test.h"

int reached;

int down(int n) {
    reached = n;
    return down(n + 1) + 1;
}

// Counting and building arrays in LPC keeps these tests free of efuns.
int size(mixed *a) {
    int n;
    foreach (mixed x in a)
        n++;
    return n;
}

mixed *zeros(int n) {
    mixed *a = ({});
    while (n--)
        a += ({ 0 });
    return a;
}

varargs int count_args(mixed *args...) { return size(args); }

int count_to(int n) { return n ? count_to(n - 1) + 1 : 0; }

mixed test_too_deep_recursion() {
    mixed e = catch(down(1));
    CHECK(e == "*Too deep recursion.\n");
    // 50 frames in all: the runner's call_out, this test function, the
    // catch and 47 calls.
    CHECK(reached == 47);
    CHECK(count_to(40) == 40);
    // Caught again: the too-deep state was cleared after the first one.
    CHECK(catch(down(1)) == "*Too deep recursion.\n");
    CHECK(catch(count_to(1) / 0) == "*Division by zero\n");
    return 1;
}

mixed test_depth_just_fits() {
    // the runner's call_out + this function + 48 frames of count_to
    // (n = 47 down to 0) = 50; the catch makes it one too many.
    CHECK(count_to(47) == 47);
    CHECK(catch(count_to(47)) == "*Too deep recursion.\n");
    CHECK(catch(count_to(48)) == "*Too deep recursion.\n");
    return 1;
}

mixed many_values(int n) {
    mixed *a;
    if (!n) return ({});
    a = ({ n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
           n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
           many_values(n - 1) });
    return a;
}

mixed test_stack_overflow() {
    mixed e = catch(many_values(45));
    CHECK(e == "*stack overflow\n" || e == "*stack overflow");
    CHECK(size(many_values(10)) == 41);
    return 1;
}

mixed test_spread_overflow() {
    // Spreading a large array into a call tests for room first.
    mixed *big = zeros(1200);
    mixed e = catch(count_args(big...));
    CHECK(e == "*stack overflow\n" || e == "*stack overflow");
    CHECK(count_args(zeros(100)...) == 100);
    return 1;
}

#define A10 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
#define A100 A10, A10, A10, A10, A10, A10, A10, A10, A10, A10

mixed test_bound_and_call_other_arguments_overflow() {
    function f = (: count_args, A100, A100, A100, A100, A100, A100 :);
    mixed e;
    CHECK(evaluate(f, 1, 2) == 602);
    e = catch(evaluate(f, zeros(600)...));
    CHECK(e == "*stack overflow\n" || e == "*stack overflow");
    e = catch(call_other(this_object(), ({ "count_args" }) + zeros(1200)));
    CHECK(e == "*stack overflow\n" || e == "*stack overflow");
    CHECK(call_other(this_object(), ({ "count_args", 1, 2 }), 3) == 3);
    CHECK(catch(down(1)) == "*Too deep recursion.\n");
    return 1;
}

mixed *caught;

// Each level is a function frame and a catch frame.
int catching(int n) {
    mixed e = catch(catching(n + 1));
    if (e)
        caught += ({ e + n });
    return 0;
}

mixed test_catch_at_the_last_frame() {
    // The runner's call_out is frame 1, this function frame 2, catching(n)
    // frame 2n + 3 and its catch 2n + 4: the call of catching(24) is the
    // 51st frame.
    caught = ({});
    catching(0);
    CHECK(size(caught) == 1 && caught[0] == "*Too deep recursion.\n23");
    // One frame more below: the catch of catching(23) would need a 51st
    // frame.
    caught = ({});
    catch(catching(0));
    CHECK(size(caught) == 1 && caught[0] == "*Can't catch too deep recursion error.\n22");
    return 1;
}
