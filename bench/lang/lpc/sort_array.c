// The efun sort_array three ways over pseudo-random data: numbers with the
// built-in comparator (descending), numbers with an LPC comparator, and
// strings with the built-in comparator.
int seed;

int next_random() {
    seed = (seed * 75 + 74) % 65537;
    return seed;
}

mixed run(int n, object helper) {
    int size = 2000;
    int *data = allocate(size);
    string *words = allocate(500);
    int check = 0;
    seed = 1;
    for (int k = 0; k < n; k++) {
        int *down, *up;
        string *w;
        for (int i = 0; i < size; i++)
            data[i] = next_random();
        for (int i = 0; i < 500; i++)
            words[i] = "w" + next_random();
        down = sort_array(data, -1);
        up = sort_array(data, (: $1 - $2 :));
        w = sort_array(words, 1);
        check = (check + down[0] + down[size / 3] + up[size / 2] + up[size - 1] +
                 sizeof(w[0]) + sizeof(w[499]) + w[250][1]) % 1000003;
    }
    return check;
}
