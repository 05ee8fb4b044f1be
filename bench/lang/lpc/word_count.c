// A word count in a mapping: words made by joining (texts that are not
// shared yet) are counted with m[w] += 1, then the counts are walked.
string *words = ({ "the", "quick", "brown", "fox", "jumps", "over", "lazy",
                   "dog", "and", "runs", "far", "away", "again" });

mixed run(int n, object helper) {
    int s = 0;
    for (int k = 0; k < n; k++) {
        mapping m = ([]);
        for (int i = 0; i < 1000; i++) {
            string w = words[(i * 7 + k) % 13] + (i % 5);
            m[w] += 1;
        }
        foreach (string w, int c in m)
            s += c * c;
        s %= 1000003;
    }
    return s;
}
