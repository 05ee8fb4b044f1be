// The bottom of a small inheritance chain for the program queries.
int base_count;
string base_name = "base";

int base_fn(int x, string y) { return x; }
static void hidden_fn() { }
