// expect-compile-error: Illegal to use private variable 'va'
inherit "/inherit/lib/priv_inh";

int test_use() { return va; }
