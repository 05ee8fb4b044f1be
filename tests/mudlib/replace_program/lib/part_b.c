// The second inherited program; it gives up its code for its own base
// when asked to from its own code.
string b1 = "b";
mixed b2;

string fb() { return "b"; }
string query_b() { return b1 + b2; }
void swap_from_inherited_code(string name) { replace_program(name); }
