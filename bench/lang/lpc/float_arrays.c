// Floats in arrays: an element-wise update and a dot product over arrays
// of 1000 floats, repeated n times; the result is the mean dot product.
mixed run(int n, object helper) {
    float *x = ({}), *y = ({}), *z = ({});
    float total = 0.0;
    for (int i = 0; i < 1000; i++) {
        x += ({ (i % 10) * 0.5 });
        y += ({ (i % 7) * 0.25 });
        z += ({ 0.0 });
    }
    for (int r = 0; r < n; r++) {
        float a = (r % 4) * 0.5;
        float dot = 0.0;
        for (int i = 0; i < 1000; i++) {
            z[i] = x[i] * a + y[i];
            dot += z[i] * x[i];
        }
        total += dot;
    }
    return total / n;
}
