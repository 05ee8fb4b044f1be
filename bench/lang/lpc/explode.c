// The efuns explode, implode and strlen over lines of twenty words
// (single blanks, none at the ends).
string *words = ({ "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" });

mixed run(int n, object helper) {
    string *lines = ({});
    int check = 0;
    for (int k = 0; k < 8; k++) {
        string s = words[k];
        for (int i = 1; i < 20; i++)
            s += " " + words[(i + k) % 8];
        lines += ({ s });
    }
    for (int k = 0; k < n; k++) {
        string *parts = explode(lines[k % 8], " ");
        string r = implode(parts, ",");
        check = (check + sizeof(parts) + strlen(r) + r[k % 10]) % 1000003;
    }
    return check;
}
