// expect-compile-error: Illegal to inherit after defining global variables.
int x;
inherit "/inherit/lib/a";
