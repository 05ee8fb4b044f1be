// EQ(got, want): answer from the test with both shown when they differ.
// It keeps no local variable, so a test may hold many of them.
mixed eq_failure;
mixed eq_differs(mixed got, mixed want, string what) {
    if (got == want || show(got) == show(want))
        return 0;
    return what + ": got " + show(got) + ", wanted " + show(want);
}
#define EQ(got, want) if (eq_failure = eq_differs((got), (want), #got)) return eq_failure;
