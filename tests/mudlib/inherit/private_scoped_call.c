// expect-compile-error: Called function is private.
inherit "/inherit/lib/priv";

int test_call() { return priv::secret(); }
