// The evaluation budget: an endless loop is aborted with an error that no
// catch can stop, and the machine stays usable.  Also the errors that
// only the driver's own context receives.
// expect-error: test_a_endless_loop: *Too long evaluation. Execution aborted.\n
// expect-error: test_b_endless_loop_in_catch: *Can't catch eval cost too big error.\n
// expect-error: test_d_endless_recursion_of_loops: *Can't catch eval cost too big error.\n
// expect-error: test_e_throw_without_catch: *Throw with no catch.\n
#include "/include/test.h"

int spins;

void spin() {
    while (1)
        spins++;
}

int loop_in_catch(int depth) {
    if (depth)
        catch(loop_in_catch(depth - 1));
    spin();
    return 0;
}

mixed test_a_endless_loop() {
    spin();
    return "not reached";
}

mixed test_b_endless_loop_in_catch() {
    catch(spin());
    return "not reached";
}

mixed test_c_usable_afterwards() {
    int n;
    CHECK(spins > 1000);
    for (int i = 0; i < 1000; i++)
        n += i;
    CHECK(n == 499500);
    CHECK(catch(throw("x")) == "x");
    return 1;
}

mixed test_d_endless_recursion_of_loops() {
    // Every catch on the way out refuses to stop it.
    loop_in_catch(5);
    return "not reached";
}

mixed test_e_throw_without_catch() {
    throw("lost");
    return "not reached";
}

int nowhere(int x);

mixed test_f_undefined_function() {
    CHECK(catch(nowhere(1)) == "*Undefined function called: nowhere\n");
    CHECK(catch(this_object()->nowhere(1)) == 0);   // by name: not found
    return 1;
}
