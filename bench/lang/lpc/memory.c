// Memory measurement: bench/run.sh boots the driver once with count 0 and
// once with a large count and compares the peak resident sizes.
mapping keep = ([]);

int make(string kind, int count) {
    switch (kind) {
    case "object":
        // Clones live in the object list without further references.
        for (int i = 0; i < count; i++)
            clone_object("/lang/lib/small");
        return count;
    case "array":
        // count numbers in arrays of 10000.
        for (int k = 0; k < count / 10000; k++) {
            int *a = ({ 0 });
            int have = 1;
            while (have < 10000) {
                a += a;
                have *= 2;
            }
            a = a[0..9999];
            for (int i = 0; i < 10000; i++)
                a[i] = i + k;
            keep[k] = a;
        }
        return count;
    case "mapping_int": {
        mapping m = ([]);
        for (int i = 0; i < count; i++)
            m[i * 7] = i;
        keep[0] = m;
        return count;
    }
    case "mapping_str": {
        mapping m = ([]);
        for (int i = 0; i < count; i++)
            m["key" + i] = i;
        keep[0] = m;
        return count;
    }
    }
    return -1;
}
