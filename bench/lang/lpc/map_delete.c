// Mapping insert and delete through the efun map_delete.
mixed run(int n, object helper) {
    string *keys = ({});
    mapping m = ([]);
    int s = 0;
    for (int i = 0; i < 1000; i++)
        keys += ({ "k" + i });
    for (int k = 0; k < n; k++) {
        // Each round starts from an empty mapping, since the two delete loops remove the even and
        // then the odd indexes; the sizes added are 1000, 500 and 0.
        for (int i = 0; i < 1000; i++)
            m[keys[i]] = i;
        s += sizeof(m);
        for (int i = 0; i < 1000; i += 2)
            map_delete(m, keys[i]);
        s += sizeof(m);
        for (int i = 1; i < 1000; i += 2)
            map_delete(m, keys[i]);
        s = (s + sizeof(m)) % 1000003;
    }
    return s;
}
