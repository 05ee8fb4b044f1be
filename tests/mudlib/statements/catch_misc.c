// catch, time_expression, sscanf targets and global initialisers.
#include "/include/test.h"

int gi = 6 * 7;
string gs = "init";
// Relies on gi and gs being initialised first, so this line must stay below them.
mixed *ga = ({ gi, gs });

mixed test_global_initialisers() {
    CHECK(gi == 42 && gs == "init");
    CHECK(ga[0] == 42 && ga[1] == "init");
    return 1;
}

int fails(int x) {
    return 5 / (1 - x);   // raises for x == 1
}

mixed test_catch() {
    mixed err;
    // catch gives 0 when nothing was raised, here 5 / 1, and otherwise the error text.
    CHECK(catch(fails(0)) == 0);
    CHECK(catch(fails(1)) == "*Division by zero\n");
    // The block form; index 5 is outside the one-element array, so the assignment raises.
    err = catch {
        int *a = ({ 1 });
        a[5] = 1;
    };
    CHECK(err != 0);
    return 1;
}

int in_catch_return() {
    catch {
        return 9;
    };
    // Reached only if the return left just the catch block instead of the function.
    return 0;
}

mixed test_return_inside_catch() {
    CHECK(in_catch_return() == 9);
    CHECK(catch(fails(1)) != 0);   // the machine is still sound
    return 1;
}

mixed test_time_expression() {
    int t = time_expression { int i; for (i = 0; i < 10; i++) ; };
    CHECK(t >= 0);
    return 1;
}
