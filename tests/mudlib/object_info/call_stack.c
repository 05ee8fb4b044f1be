// The call stack, the previous objects and the origin of calls, through
// call_other, local calls, function pointers, call_outs and heart beats;
// the evaluation budget and error().
#include "/include/test.h"

#define PROBE "/object_info/lib/probe"

// The function the runner hands to a test that ends later. Such a test stores it, returns WAIT,
// and its callback evaluates it with 1 for success or a text that describes the failure.
function done;
// The evaluation limit from before test_set_eval_limit_applies_to_later_evaluations, for
// later_budget to put back.
int saved_limit;

// Whether x is an element of a (without the array efuns).
int member(mixed *a, mixed x) {
    foreach (mixed y in a)
        if (y == x)
            return 1;
    return 0;
}

mixed test_call_stack_through_call_other() {
    mixed *r = PROBE->stacks();
    // Index 0 is the running frame and index 1 its caller. The modes give file names in r[0],
    // objects in r[1], function names in r[2] and origins in r[3].
    CHECK_EQ(r[0][0], "/object_info/lib/probe.c");
    CHECK_EQ(r[0][1], "/object_info/call_stack.c");
    CHECK_EQ(r[1][0], find_object(PROBE));
    CHECK_EQ(r[1][1], this_object());
    CHECK_EQ(r[2][0], "stacks");
    CHECK_EQ(r[2][1], "test_call_stack_through_call_other");
    CHECK_EQ(r[3][0], "call_other");
    // one entry per frame in every mode
    CHECK_EQ(count(r[0]), count(r[1]));
    CHECK_EQ(count(r[0]), count(r[2]));
    CHECK_EQ(count(r[0]), count(r[3]));
    return 1;
}

mixed local_stack() { return call_stack(2); }

mixed test_local_calls_and_catch() {
    mixed *names = local_stack();
    mixed *in_catch;
    CHECK_EQ(names[0], "local_stack");
    CHECK_EQ(names[1], "test_local_calls_and_catch");
    catch(in_catch = call_stack(2));
    // A catch has a frame of its own, which pushes the test function to index 1.
    CHECK_EQ(in_catch[0], "CATCH");
    CHECK_EQ(in_catch[1], "test_local_calls_and_catch");
    // Frame 0 is this test function, which the runner entered through call_other.
    CHECK_EQ(call_stack(3)[0], "call_other");
    // origin_local calls origin_here within the probe, so the same function answers "local" here
    // and "call_other" when called from outside.
    CHECK_EQ(PROBE->origin_local(), "local");
    CHECK_EQ(PROBE->origin_here(), "call_other");
    return 1;
}

mixed test_call_stack_through_function_pointers() {
    mixed *names = PROBE->through_pointer();
    mixed *origins = PROBE->origins_through_pointer();
    // The functional runs in its own frame on top of the function that evaluates it. That
    // function's exact position is left open, hence member().
    CHECK_EQ(names[0], "<function>");
    CHECK(member(names, "through_pointer"));
    CHECK_EQ(origins[0], "functional");
    return 1;
}

mixed test_bad_modes() {
    CHECK_EQ(catch(call_stack(4)), "*First argument of call_stack() must be 0, 1, 2, or 3.\n");
    CHECK_EQ(catch(call_stack(-1)), "*First argument of call_stack() must be 0, 1, 2, or 3.\n");
    CHECK_EQ(catch(call_stack(2147483647)), "*First argument of call_stack() must be 0, 1, 2, or 3.\n");
    CHECK_EQ(catch(previous_object(-2)), "*Illegal negative argument to previous_object()\n");
    CHECK_EQ(catch(previous_object(-2147483648)), "*Illegal negative argument to previous_object()\n");
    return 1;
}

mixed test_previous_objects() {
    object probe = load_object(PROBE), other = clone_object(PROBE);
    mixed *r = probe->previous();
    CHECK_EQ(r[0], this_object());
    CHECK_EQ(r[2][0], this_object());
    // Depths 50 and 49 lie beyond the chain of callers and read as 0.
    CHECK_EQ(r[3], 0);
    CHECK_EQ(r[4], 0);
    r = probe->relay(other);
    // The call went from here to probe and on to other, so the nearest caller is probe and this
    // object comes second.
    CHECK_EQ(r[0], probe);
    CHECK_EQ(r[1], this_object());
    CHECK_EQ(r[2][0], probe);
    CHECK_EQ(r[2][1], this_object());
    // a destructed caller reads as 0
    destruct(other);
    CHECK_EQ(previous_object(100), 0);
    return 1;
}

void from_call_out(mixed *r) {
    // The driver starts record directly: its own frame has the origin "driver" and there is no
    // previous object.
    evaluate(done, r[0][0] == "record" && r[1][0] == "driver" && r[2] == 0
             ? 1 : "call_out: " + show(r[0]) + " " + show(r[1]) + " " + show(r[2]));
}

mixed test_call_stack_in_a_call_out(function d) {
    done = d;
    clone_object(PROBE)->record_later((: from_call_out :));
    return WAIT;
}

void from_heart_beat(mixed *r) {
    // heart_beat calls record locally, so the frame with the origin "driver" is at index 1, not 0.
    evaluate(done, r[0][0] == "record" && r[0][1] == "heart_beat" && r[1][1] == "driver"
             ? 1 : "heart beat: " + show(r[0]) + " " + show(r[1]));
}

mixed test_call_stack_in_a_heart_beat(function d) {
    done = d;
    clone_object(PROBE)->record_in_heart_beat((: from_heart_beat :));
    return WAIT;
}

mixed test_eval_cost_family() {
    int max = max_eval_cost(), left = eval_cost();
    CHECK(max > 0);
    CHECK(left > 0 && left <= max);
    // Running code uses up the budget, so a second reading is lower than the first.
    CHECK(eval_cost() < left);
    CHECK_EQ(reset_eval_cost(), max);
    // The margin of 10 allows for what is spent between the reset and this reading.
    CHECK(eval_cost() > left - 10);
    CHECK(catch(set_eval_limit(-5)) != 0);
    CHECK(catch(set_eval_limit(-2147483648)) != 0);
    // The refused limits left the old one in force.
    CHECK_EQ(max_eval_cost(), max);
    return 1;
}

void later_budget() {
    // The budget is read first, while the low limit still applies. The limit is restored before
    // done runs, so that whatever follows is not held to 5000.
    int left = eval_cost();
    set_eval_limit(saved_limit);
    evaluate(done, left > 0 && left <= 5000 ? 1 : "budget of a later evaluation: " + left);
}

mixed test_set_eval_limit_applies_to_later_evaluations(function d) {
    done = d;
    saved_limit = max_eval_cost();
    CHECK_EQ(set_eval_limit(5000), 5000);
    CHECK_EQ(max_eval_cost(), 5000);
    // The new limit reads back at once, but its effect is measured in a call_out, which is an
    // evaluation of its own.
    call_out("later_budget", 1);
    return WAIT;
}

mixed test_error() {
    // error() puts "*" in front and changes nothing else: no newline is added to an empty message,
    // and "%s" is not taken as a format.
    CHECK_EQ(catch(error("broken\n")), "*broken\n");
    CHECK_EQ(catch(error("")), "*");
    CHECK_EQ(catch(error("100%s %d\n")), "*100%s %d\n");
    return 1;
}
