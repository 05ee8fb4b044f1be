// while, do-while and for, with the fused loop instructions.
#include "/include/test.h"

int g_count;

mixed test_for_with_locals() {
    int i, n = 10, sum = 0;
    for (i = 0; i < n; i++)
        sum += i;
    CHECK(sum == 45);
    // The counter ends on the first value that fails the test.
    CHECK(i == 10);
    for (i = 0; i < 5; i++)
        sum++;
    CHECK(sum == 50);
    return 1;
}

mixed test_for_declares_local() {
    int sum = 0;
    for (int j = 3; j < 6; j++)
        sum += j;
    CHECK(sum == 12);
    return 1;
}

mixed test_while_forms() {
    int i = 5, n = 0;
    // The test sees the value before the decrement, so the body runs five times and the failing
    // test on 0 still leaves -1.
    while (i--)
        n++;
    CHECK(n == 5);
    CHECK(i == -1);
    i = 3;
    while (i != 0)
        i--;
    CHECK(i == 0);
    while (!i)
        i = 7;
    CHECK(i == 7);
    g_count = 0;
    while (g_count < 4)
        g_count++;
    CHECK(g_count == 4);
    // The body must not run; if it does, its text becomes the reason for the failure.
    while (0)
        return "while (0) ran its body";
    return 1;
}

mixed test_do_while() {
    int n = 0;
    do n++; while (n < 3);
    CHECK(n == 3);
    // The body runs once before the condition is looked at.
    do n += 10; while (0);
    CHECK(n == 13);
    return 1;
}

mixed test_infinite_loop_with_break() {
    int n = 0;
    while (1) {
        if (++n == 6) break;
    }
    CHECK(n == 6);
    // No condition at all, so only the break ends it; n enters as 6 and leaves as 10.
    for (;;) {
        n++;
        if (n > 9) break;
    }
    CHECK(n == 10);
    return 1;
}

mixed test_continue() {
    int i, odd = 0;
    for (i = 0; i < 10; i++) {
        // In a for loop, continue still performs i++, so the sum is 1 + 3 + 5 + 7 + 9.
        if (i % 2 == 0) continue;
        odd += i;
    }
    CHECK(odd == 25);
    i = 0;
    odd = 0;
    while (i < 10) {
        // Must precede the continue, or i would stop advancing. Here odd counts the even values 2
        // to 10.
        i++;
        if (i % 2) continue;
        odd++;
    }
    CHECK(odd == 5);
    return 1;
}

mixed test_nested_loops() {
    int i, j, n = 0;
    for (i = 0; i < 4; i++)
        for (j = 0; j < i; j++) {
            // Leaves only the inner loop; the outer one goes on with the next i.
            if (j == 2) break;
            n++;
        }
    CHECK(n == 5);   // 0 + 1 + 2 + 2
    return 1;
}
