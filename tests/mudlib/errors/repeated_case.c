// A repeated value in a switch without ranges is not reported.
int f(int x) {
    switch (x) {
    case 5: return 1;
    case 5: return 2;
    }
    return 0;
}
int test_compiles() { return f(4) == 0; }
