// A callback target that the tests name by its file name.
int keep(int x) { return x > 1; }
