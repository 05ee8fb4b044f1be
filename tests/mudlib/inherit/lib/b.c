/* Defines foo and who with other results, to clash with a second inherit. */
int vb = 20;

int foo() { return 2; }
string who() { return "b"; }
