/* g calls f by name, so an inheriting program's f changes g's result. */
int x = 1;

int f() { return 1; }
int g() { return f() * 10; }
int get_x() { return x; }
