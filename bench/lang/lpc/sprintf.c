// Formatted strings through sprintf.
string *words = ({ "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" });

mixed run(int n, object helper) {
    int check = 0;
    for (int i = 0; i < n; i++) {
        // For i = 0 this gives "alpha:0:delta   |0", whose characters 2, 7 and 12 are 'p', ':' and
        // 'a'.
        string s = sprintf("%s:%d:%-8s|%x", words[i % 8], i, words[(i + 3) % 8], i);
        check = (check + s[2] + s[7] + s[12]) % 1000003;
    }
    return check;
}
