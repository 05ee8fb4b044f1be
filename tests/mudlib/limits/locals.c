// The 26th local of a function, with the locals of finished blocks counted.
int f() {
    int a1, a2, a3, a4, a5, a6, a7, a8, a9, a10;
    {
        int b1, b2, b3, b4, b5, b6, b7, b8, b9, b10;
    }
    {
        int c1, c2, c3, c4, c5;
    }
    { int d1; }  // error-here: Too many local variables
    return 0;
}
