// Formatted strings through sprintf.
string *words = ({ "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" });

mixed run(int n, object helper) {
    int check = 0;
    for (int i = 0; i < n; i++) {
        string s = sprintf("%s:%d:%-8s|%x", words[i % 8], i, words[(i + 3) % 8], i);
        check = (check + strlen(s) + s[2] + s[strlen(s) - 1]) % 1000003;
    }
    return check;
}
