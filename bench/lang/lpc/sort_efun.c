// The efuns sort_array and member_array over pseudo-random numbers.
int seed;

int next_random() {
    seed = (seed * 75 + 74) % 65537;
    return seed;
}

mixed run(int n, object helper) {
    int size = 2000;
    int *data = allocate(size);
    int check = 0;
    // Set once per call, not per round: repeated calls agree while the rounds go on through the
    // number sequence.
    seed = 1;
    for (int k = 0; k < n; k++) {
        int *a;
        for (int i = 0; i < size; i++)
            data[i] = next_random();
        a = sort_array(data, 1);
        check = (check + a[0] + a[size / 2] + a[size - 1]) % 1000003;
        // The first search looks for a value that is present; from t = 1 on, -t is absent and adds
        // -1.
        for (int t = 0; t < 20; t++)
            check = (check + member_array(a[(t * 97) % size], a) + member_array(-t, a)) % 1000003;
    }
    return check;
}
