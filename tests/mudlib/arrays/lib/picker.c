// Callbacks called by name from the filter and map tests.
int is_even(int x) { return x % 2 == 0; }
int add(int x, int y) { return x + y; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
void remove() { destruct(this_object()); }
