/* Uses privately inherited names in its own code: 1 + 10 gives 11. */
private inherit "/inherit/lib/a";

int through() { return foo() + va; }
