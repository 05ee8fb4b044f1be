// Patterns that backtrack exponentially are bounded by the evaluation
// budget; the driver goes on serving afterwards.  Subjects and patterns at
// their size limits neither crash nor hang.
// expect-error: test_exponential_pattern_is_stopped: *Too long evaluation. Execution aborted.\n
#include "/include/test.h"

#define MAX 1048576   // "maximum string length" of the test world

// With a literal that every match needs, a subject without it fails at
// once.
mixed test_required_literal_fails_fast() {
    string as = repeat_string("a", 40);
    CHECK_EQ(regexp(as, "(a+)+b"), 0);
    CHECK_EQ(regexp(as + "b", "(a+)+b"), 1);
    return 1;
}

// The abort cannot be caught; the test ends with it.
mixed test_exponential_pattern_is_stopped() {
    string as = repeat_string("a", 40) + "!";
    return regexp(as, "(a+)+$");
}

// The test after the abort runs normally: the driver is still serving.
mixed test_after_the_abort() {
    CHECK_EQ(regexp("still here", "here$"), 1);
    CHECK_EQ(listing(regexp(({ "a1", "b2" }), "[0-9]")), "a1,b2");
    return 1;
}

// A group repeated over a hundred thousand times: the backtracking state
// is not kept on the C++ stack.
mixed test_long_repetition_of_a_group() {
    string big = repeat_string("ab", MAX / 8);
    CHECK_EQ(regexp(big, "^(ab)*$"), 1);
    CHECK_EQ(regexp(big + "c", "^(ab)*$"), 0);
    return 1;
}

mixed test_subject_at_the_length_limit() {
    string big = repeat_string("ab", MAX / 2);
    CHECK_EQ(regexp(big, "x$"), 0);
    CHECK_EQ(regexp(big, "[0-9]"), 0);
    CHECK_EQ(regexp(big, "ab$"), 1);
    return 1;
}

mixed test_pattern_size_limit() {
    string fits = repeat_string("a", 30000), big = repeat_string("a", 40000);
    CHECK_EQ(regexp(fits, fits), 1);
    CHECK_EQ(catch(regexp("a", big)), "*regexp too big\n");
    CHECK_EQ(catch(regexp("a", repeat_string("(", 20))), "*too many ()\n");
    return 1;
}
