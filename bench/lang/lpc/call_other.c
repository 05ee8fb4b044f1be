// call_other into a second object (bench/lang/lpc/lib/counter.c).
// helper: lib/counter
mixed run(int n, object helper) {
    int s = 0;
    helper->clear();
    for (int i = 0; i < n; i++)
        s = (s + helper->step(i)) % 1000003;
    return s + helper->count();
}
