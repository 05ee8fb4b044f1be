// Array building with += and aggregates, indexing and element assignment.
mixed run(int n, object helper) {
    int s = 0;
    for (int k = 0; k < n; k++) {
        int *a = ({});
        int *b = ({ k, k + 1, k + 2, k + 3 });
        for (int i = 0; i < 64; i++)
            a += ({ (i * k) % 100 });
        for (int j = 0; j < 64; j++)
            a[j] = a[j] + b[j % 4];
        for (int j = 0; j < 64; j++)
            s += a[j];
        s %= 1000003;
    }
    return s;
}
