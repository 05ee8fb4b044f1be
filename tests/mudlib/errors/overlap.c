// expect-compile-error: Overlapping cases: errors/overlap.c:7 and errors/overlap.c:6.
int f(int x) {
    switch (x) {
    case 0:
        return 0;
    case 1..5:
    case 3:
        return 1;
    }
    return 2;
}
