// replace_string over lines of twenty words: a shorter, a longer and a
// one-byte replacement, with strsrch to look into the results.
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
        string s = lines[k % 8];
        string a = replace_string(s, "eta", "e");
        string b = replace_string(a, "alpha", "ALPHA-OMEGA");
        string c = replace_string(b, " ", "_");
        check = (check + strsrch(c, "ALPHA") + strsrch(a, "ze") + c[k % 10]) % 1000003;
    }
    return check;
}
