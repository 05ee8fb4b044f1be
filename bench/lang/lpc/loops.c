// Nested integer loops with local arithmetic.
mixed run(int n, object helper) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < 1000; j++) {
            s = (s + i * j + 3) % 1000003;
        }
    }
    return s;
}
