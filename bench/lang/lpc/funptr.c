// Calls through function pointers: to a local function and to an
// expression closure.
int step(int x) { return x + 1; }

mixed run(int n, object helper) {
    function f = (: step :);
    function g = (: $1 * 2 :);
    int s = 0;
    for (int i = 0; i < n; i++)
        s = (s + evaluate(f, i) + (*g)(i)) % 1000003;
    return s;
}
