/* Supplies foo, who and a caller of foo for programs that override them. */
int va = 10;

int foo() { return 1; }
int call_foo() { return foo(); }
string who() { return "a"; }
int only_a() { return 11; }
