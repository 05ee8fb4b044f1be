// Float arithmetic: midpoint integration of 4 / (1 + x * x) over [0, 1],
// repeated n times; the result is the mean, close to pi.
mixed run(int n, object helper) {
    float total = 0.0;
    for (int r = 0; r < n; r++) {
        float h = 1.0 / 1000;
        float sum = 0.0;
        for (int i = 0; i < 1000; i++) {
            float x = (i + 0.5) * h;
            sum += 4.0 / (1.0 + x * x);
        }
        total += sum * h;
    }
    return total / n;
}
