// expect-compile-error: Illegal to call inherited private function 'foo'
inherit "/inherit/lib/priv_inh";

int test_call() { return foo(); }
