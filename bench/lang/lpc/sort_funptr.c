// Quicksort written out by hand, comparing through a function pointer,
// over an array of pseudo-random numbers.
int seed;

int next_random() {
    // The state stays within 0..65536, so the product stays below 5 million; seed 1 gives 149.
    seed = (seed * 75 + 74) % 65537;
    return seed;
}

int compare(int a, int b) { return a - b; }

void quicksort(int *a, int lo, int hi, function cmp) {
    while (lo < hi) {
        int p = a[(lo + hi) / 2];
        int i = lo, j = hi;
        // Both scans stop at elements equal to p, which keeps them inside lo..hi without bounds
        // checks.
        while (i <= j) {
            while ((*cmp)(a[i], p) < 0) i++;
            while ((*cmp)(a[j], p) > 0) j--;
            if (i <= j) {
                int t = a[i];
                a[i] = a[j];
                a[j] = t;
                i++;
                j--;
            }
        }
        // Recursing into the shorter part and looping on the longer keeps the depth logarithmic in
        // the size.
        if (j - lo < hi - i) {
            quicksort(a, lo, j, cmp);
            lo = i;
        } else {
            quicksort(a, i, hi, cmp);
            hi = j;
        }
    }
}

mixed run(int n, object helper) {
    int size = 2000;
    int *a = ({ 0 });
    int have = 1;
    int check = 0;
    function cmp = (: compare :);
    // Doubling from 1 overshoots to 2048 elements; the slice then cuts them to 2000.
    while (have < size) {
        a += a;
        have *= 2;
    }
    a = a[0..size - 1];
    seed = 1;
    for (int k = 0; k < n; k++) {
        // The sort works in place, so each round refills the array; seed carries on between
        // rounds.
        for (int i = 0; i < size; i++)
            a[i] = next_random();
        quicksort(a, 0, size - 1, cmp);
        for (int i = 1; i < size; i++)
            if (a[i - 1] > a[i])
                return "not sorted";
        check = (check + a[0] + a[size / 2] + a[size - 1]) % 1000003;
    }
    return check;
}
