// The efuns map and filter with function pointers over an array, a
// string and a mapping.
mixed run(int n, object helper) {
    int *a = allocate(1000);
    mapping m = ([ ]);
    string s = "";
    int check = 0;
    for (int i = 0; i < 1000; i++) {
        a[i] = i * 7 % 1000;
        m[i] = i * 3;
    }
    for (int i = 0; i < 100; i++)
        s += "abcdefghij"[i % 10..i % 10];
    for (int k = 0; k < n; k++) {
        int *sq = map(a, (: $1 * $1 + $2 :), k);
        int *odd = filter(sq, (: $1 % 2 :));
        mapping big = filter(m, (: $2 > $3 :), 1500);
        mapping plus = map(m, (: $2 + $1 :));
        string up = map(s, (: $1 - 32 :));
        string few = filter(s, (: $1 < 'e' :));
        check = (check + sizeof(odd) + odd[k % sizeof(odd)] % 1000 + sizeof(big) +
                 plus[k % 1000] + up[k % 100] + sizeof(few)) % 1000003;
    }
    return check;
}
