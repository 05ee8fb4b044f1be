// Quicksort and linear search (member_array) written out by hand over an
// array of pseudo-random numbers.
int seed;

int next_random() {
    seed = (seed * 75 + 74) % 65537;
    return seed;
}

void quicksort(int *a, int lo, int hi) {
    while (lo < hi) {
        int p = a[(lo + hi) / 2];
        int i = lo, j = hi;
        while (i <= j) {
            while (a[i] < p) i++;
            while (a[j] > p) j--;
            // Equality counts here: when i and j meet on the pivot, both must still move or the
            // outer loop would never end.
            if (i <= j) {
                int t = a[i];
                a[i] = a[j];
                a[j] = t;
                i++;
                j--;
            }
        }
        // Recursing into the smaller part and looping on the larger keeps the depth near log2 of
        // the size, about 11 for 2000 elements.
        if (j - lo < hi - i) {
            quicksort(a, lo, j);
            lo = i;
        } else {
            quicksort(a, i, hi);
            hi = j;
        }
    }
}

int find(int *a, int size, int x) {
    for (int i = 0; i < size; i++)
        if (a[i] == x)
            return i;
    return -1;
}

mixed run(int n, object helper) {
    int size = 2000;
    int *a = ({ 0 });
    int have = 1;
    int check = 0;
    while (have < size) {
        a += a;
        have *= 2;
    }
    // Doubling from 1 overshoots to 2048, so the array is cut to 2000.
    a = a[0..size - 1];
    seed = 1;
    for (int k = 0; k < n; k++) {
        for (int i = 0; i < size; i++)
            a[i] = next_random();
        quicksort(a, 0, size - 1);
        for (int i = 1; i < size; i++)
            if (a[i - 1] > a[i])
                return "not sorted";
        check = (check + a[0] + a[size / 2] + a[size - 1]) % 1000003;
        // From t = 1 on, -t is below every generated value, so that search scans the whole array
        // and adds -1.
        for (int t = 0; t < 20; t++)
            check = (check + find(a, size, a[(t * 97) % size]) + find(a, size, -t)) % 1000003;
    }
    return check;
}
