// Callbacks called by name from the mapping tests.
int value_above(mixed key, int value, int limit) { return value > limit; }
mixed doubled(mixed key, int value) { return value * 2; }
int parity(int x) { return x % 2; }
void remove() { destruct(this_object()); }
