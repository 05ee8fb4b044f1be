// Does not compile.
int f() {
    return 1 +;
}
