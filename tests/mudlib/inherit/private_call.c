// expect-compile-error: Illegal to call inherited private function 'secret'
inherit "/inherit/lib/priv";

int test_call() { return secret(); }
