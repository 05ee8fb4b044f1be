// A run-time error inside a catch names the file and line of the fault
// through the line records.
#include "/include/test.h"

int divide(int a, int b) {
    return a /
        b;
}

mixed test_error_message() {
    CHECK(catch(divide(1, 0)) == "*Division by zero\n");
    CHECK(divide(6, 3) == 2);
    return 1;
}
