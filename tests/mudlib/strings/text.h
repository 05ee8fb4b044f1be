// text.h - helpers of the string tests.

// The length of s, found with ranges alone (s[n..n] is "" past the end), so
// that even a string at the length limit costs a few dozen instructions.
int text_length(string s) {
    int lo = 0, hi = 1;
    while (s[hi - 1..hi - 1] != "") {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (s[mid - 1..mid - 1] != "")
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The bytes of s as numbers: "ab" gives "97,98".
string bytes(string s) {
    string out = "";
    foreach (int c in s)
        out += (out == "" ? "" : ",") + c;
    return out;
}
