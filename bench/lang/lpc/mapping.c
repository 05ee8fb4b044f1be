// Mapping insert and lookup with string and integer keys, lookups of
// missing keys, and a walk over all pairs.
mixed run(int n, object helper) {
    string *keys = ({});
    int s = 0;
    for (int i = 0; i < 1000; i++)
        keys += ({ "k" + i });
    for (int k = 0; k < n; k++) {
        mapping m = ([]);
        mapping mi = ([]);
        for (int i = 0; i < 1000; i++) {
            m[keys[i]] = i + k;
            mi[i * 7] = i;
        }
        for (int i = 0; i < 1000; i++) {
            s += m[keys[i]] + mi[i * 7] + mi[i * 7 + 1];
        }
        foreach (string key, int v in m)
            s += v;
        s %= 1000003;
    }
    return s;
}
