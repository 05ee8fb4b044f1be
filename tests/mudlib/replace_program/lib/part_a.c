// The first of two inherited programs.
int a1 = 1;
int a2 = 2;

string fa() { return "a"; }
void set_a(int x, int y) { a1 = x; a2 = y; }
