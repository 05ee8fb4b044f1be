// foreach over arrays, mappings and strings; leaving it by break and return.
#include "/include/test.h"

int gsum;
mixed gkey;

mixed test_array() {
    int sum = 0;
    foreach (int x in ({ 1, 2, 3, 4 }))
        sum += x;
    CHECK(sum == 10);
    // An existing global can serve as the loop variable and keeps the last element after the loop.
    foreach (gsum in ({ 5, 6 }))
        ;
    CHECK(gsum == 6);
    return 1;
}

mixed test_mapping() {
    mapping m = ([ "a" : 1, "b" : 2, "c" : 3 ]);
    int total = 0;
    string keys = "";
    foreach (string k, int v in m) {
        total += v;
        keys += k;
    }
    CHECK(total == 6);
    // The order of mapping keys is not fixed, so all six orders are accepted.
    CHECK(keys == "abc" || keys == "acb" || keys == "bac" || keys == "bca" || keys == "cab" || keys == "cba");
    foreach (gkey, gsum in ([ 7 : 8 ]))
        ;
    CHECK(gkey == 7 && gsum == 8);
    return 1;
}

mixed test_string() {
    int n = 0, c;
    // Walking a string yields character codes. Three decimal digits are kept for each, so 97, 98
    // and 99 build up as 97, 97098, 97098099.
    foreach (c in "abc")
        n = n * 1000 + c;
    CHECK(n == 97098099);
    return 1;
}

mixed test_break_and_continue() {
    int n = 0;
    foreach (int x in ({ 1, 2, 3, 4, 5, 6 })) {
        if (x == 2) continue;
        if (x == 5) break;
        n += x;
    }
    // 2 is skipped and 5 ends the loop, leaving 1 + 3 + 4.
    CHECK(n == 8);
    return 1;
}

// Returns from inside two running loops, packing both loop values into the result: 23 is 3 + 20,
// hence 320. Without a match it gives -1.
int find_pair(int want) {
    foreach (int a in ({ 1, 2, 3 }))
        foreach (int b in ({ 10, 20, 30 }))
            if (a + b == want)
                return a * 100 + b;
    return -1;
}

mixed test_return_from_nested() {
    CHECK(find_pair(23) == 320);
    CHECK(find_pair(99) == -1);
    // The loops left their state behind correctly: a second round works.
    CHECK(find_pair(11) == 110);
    return 1;
}

mixed test_return_in_function_made_in_loop() {
    function f;
    int r = 0;
    foreach (int x in ({ 4 })) {
        // The return belongs to the inner function, so it must not end the surrounding loop or the
        // test.
        f = function(int y) { return y * 2; };
        r = evaluate(f, x);
    }
    CHECK(r == 8);
    return 1;
}
