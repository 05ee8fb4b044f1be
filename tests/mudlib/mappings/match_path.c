// match_path: the value of the longest path prefix that is a key, with
// runs of "/" read as one.
#include "/include/test.h"

mixed test_cases() {
    // "/a/" answers for paths that go on below it: "/a/bc" gives "a dir", while "/a" and "/a/"
    // fall back to "/". A key without the final slash, such as "/a/b", also matches the path
    // "/a/b/".
    mapping m = ([ "/" : "root", "/a/" : "a dir", "/a/b" : "a/b", "/x" : 0, "c" : "c" ]);
    // path, expected
    mixed *cases = ({
        ({ "/a//b/", "a/b" }),
        ({ "/a/b", "a/b" }),
        ({ "/a/bc", "a dir" }),
        ({ "/a", "root" }),
        ({ "/a/", "root" }),
        ({ "/a//", "root" }),
        ({ "//a//c", "a dir" }),
        ({ "/q/r/s", "root" }),
        ({ "/", "root" }),
        ({ "///", "root" }),
        ({ "c", "c" }),
        ({ "c/", "c" }),
        ({ "cd", 0 }),
        ({ "", 0 }),
        // A key whose value is 0 still counts as found.
        ({ "/x", 0 }),
    });
    foreach (mixed *c in cases)
        if (match_path(m, c[0]) != c[1])
            return sprintf("match_path(%O) = %O, wanted %O", c[0], match_path(m, c[0]), c[1]);
    CHECK_EQ(match_path(([ "/" : 1, "/a/" : 2 ]), "/a//b/"), 2);
    CHECK_EQ(match_path(([ ]), "/a"), 0);
    // A key that is not a string matches no path and raises no error.
    CHECK_EQ(match_path(([ 1 : 2 ]), "/a"), 0);
    return 1;
}

// The empty string is formally a prefix of each path, yet it must not act as a catch-all.
mixed test_empty_key_matches_only_the_empty_path() {
    mapping m = ([ "" : "empty" ]);
    CHECK_EQ(match_path(m, ""), "empty");
    CHECK_EQ(match_path(m, "a"), 0);
    return 1;
}

// p with every run of "/" as one.
string replace_path(string p) {
    string out = "";
    int slash;
    for (int i = 0; i < sizeof(p); i++) {
        // slash remembers that the last character was a "/", so "//d0//d1" becomes "/d0/d1".
        if (p[i] == '/') {
            if (!slash)
                out += "/";
            slash = 1;
        } else {
            // The range gives a one-character string; p[i] alone is a number and would be appended
            // as digits.
            out += p[i..i];
            slash = 0;
        }
    }
    return out;
}

mixed test_long_path() {
    string p = "", want = "";
    mapping m = ([ ]);
    for (int i = 0; i < 300; i++) {
        p += "//d" + i;
        if (i % 50 == 0) {
            want = replace_path(p) + "/";
            m[want] = i + 1;
        }
    }
    // Keys are stored at i = 0, 50, ... 250 with value i + 1, so the deepest one, ending in
    // "/d250/", gives 251 for a path that runs on to d299.
    CHECK_EQ(match_path(m, p + "/"), 251);
    // Cuts off the last 7 characters, "8//d299", which still leaves the path well below d250.
    CHECK_EQ(match_path(m, p[0..<8]), 251);
    CHECK_EQ(match_path(m, "//d0//d1"), 1);
    CHECK_EQ(match_path(m, "/d1/d0"), 0);
    return 1;
}
