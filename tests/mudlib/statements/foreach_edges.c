// foreach over arrays, mappings and strings: empty collections, changes
// made inside the loop, every kind of loop variable, long strings.
#include "/include/test.h"

int first_over(int *a, int limit);
void loop_over(mixed what);
void loop_pairs(mixed what);

mixed gk, gv;

mixed test_empty_collections() {
    int n;
    foreach (mixed x in ({})) n++;
    foreach (mixed k, mixed v in ([])) n++;
    foreach (int c in "") n++;
    CHECK(n == 0);
    return 1;
}

mixed test_mapping_changed_inside() {
    mapping m = ([ "a" : 1, "b" : 2, "c" : 3 ]);
    int seen, nonzero;
    foreach (string k, int v in m) {
        seen++;
        m["new" + seen] = 100;           // not visited: keys were taken first
        if (v) {
            // The values are read as the loop goes: the later keys see 0.
            nonzero++;
            m["a"] = m["b"] = m["c"] = 0;
        }
    }
    CHECK(seen == 3 && nonzero == 1);
    return 1;
}

mixed test_array_changed_inside() {
    int *a = ({ 1, 2, 3 });
    int n;
    foreach (int x in a) {
        a = ({ 9 });                     // the loop keeps the old array
        n += x;
    }
    CHECK(n == 6);
    return 1;
}

mixed test_string_bytes() {
    int n, sum;
    foreach (int c in "\xe9\x01z") {
        n++;
        sum = sum * 1000 + c;
    }
    CHECK(n == 3 && sum == 233001122);
    return 1;
}

mixed test_long_string() {
    string s = "0123456789";
    int n;
    while (n < 13) { s += s; n++; }      // 81920 bytes
    n = 0;
    foreach (int c in s)
        n++;
    CHECK(n == 81920);
    return 1;
}

mixed test_loop_variables() {
    int x;
    string k;
    foreach (x in ({ 4, 5 })) ;
    CHECK(x == 5);
    foreach (gk, gv in ([ "only" : 7 ])) ;
    CHECK(gk == "only" && gv == 7);
    foreach (k, x in ([ "z" : 26 ])) ;
    CHECK(k == "z" && x == 26);
    return 1;
}

mixed test_nested_and_return() {
    int n;
    foreach (int a in ({ 1, 2, 3 }))
        foreach (int c in "ab") {
            if (a == 2) break;
            n += c;
        }
    CHECK(n == (97 + 98) * 2);
    CHECK(first_over(({ 1, 5, 9 }), 4) == 5);
    CHECK(first_over(({ 1 }), 4) == -1);
    return 1;
}

int first_over(int *a, int limit) {
    foreach (int x in a)
        if (x > limit)
            return x;
    return -1;
}

mixed test_bad_collection() {
    CHECK(catch(loop_over(5)) == "*Bad argument 2 to foreach\nExpected: array Got: 5.\n");
    CHECK(catch(loop_pairs(({}))) == "*Bad argument 2 to foreach\nExpected: mapping Got: ({ }).\n");
    return 1;
}

void loop_over(mixed what) {
    foreach (mixed x in what) ;
}

void loop_pairs(mixed what) {
    foreach (mixed k, mixed x in what) ;
}

// continue, break and return through a switch, an inner loop and a catch:
// each way out drops the right loop state.
int mixed_exits(mixed *a) {
    int n;
    foreach (int x in a) {
        switch (x) {
        case 1: continue;
        case 2: break;
        case 3: return n * 100;
        }
        foreach (int y in ({ 10, 20 })) {
            if (y == 20) break;
            n += y;
        }
        n++;
    }
    return n;
}

mixed test_leaving_by_every_path() {
    int n;
    CHECK(mixed_exits(({ 1, 2, 5 })) == 22);
    CHECK(mixed_exits(({ 2, 3, 5 })) == 1100);
    for (int i = 0; i < 100; i++)
        mixed_exits(({ 2, 3 }));
    CHECK(mixed_exits(({})) == 0);
    foreach (int x in ({ 1, 2, 3 })) {
        mixed e = catch {
            foreach (int y in ({ 4, 5 })) {
                if (y == 5) break;
                n += y;
            }
            if (x == 2) throw("t");
        };
        if (e) n += 1000;
    }
    CHECK(n == 1012);
    return 1;
}
