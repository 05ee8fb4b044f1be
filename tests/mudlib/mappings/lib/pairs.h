// pairs(): a mapping's contents as text in the order of its sorted keys,
// "key:value,...", for comparisons that must not depend on the order in
// which the mapping keeps its pairs.
#define PAIRS(got, want) CHECK_EQ(pairs(got), want)

string pairs(mapping m) {
    string s = "";
    foreach (mixed k in sort_array(keys(m), 1))
        s += save_variable(k) + ":" + save_variable(m[k]) + ",";
    return s;
}
