// String building, then splitting at blanks and joining with commas,
// written out by hand (scan, ranges, +=).
string *words = ({ "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" });

mixed run(int n, object helper) {
    int check = 0;
    for (int k = 0; k < n; k++) {
        string s = "", r;
        string *parts = ({});
        int count = 0, start = 0, i, c;
        for (i = 0; i < 20; i++)
            s += words[(i + k) % 8] + " ";
        // split at blanks
        i = 0;
        while ((c = s[i])) {
            if (c == ' ') {
                parts += ({ s[start..i - 1] });
                count++;
                start = i + 1;
            }
            i++;
        }
        if (start < i) {
            parts += ({ s[start..i - 1] });
            count++;
        }
        // join with commas
        r = parts[0];
        for (int j = 1; j < count; j++)
            r += "," + parts[j];
        check = (check + count + i + r[k % 10] + r[count]) % 1000003;
    }
    return check;
}
