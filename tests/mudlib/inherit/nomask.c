// expect-compile-error: Illegal to redefine 'nomask' function "locked"
inherit "/inherit/lib/nm";

int locked() { return 2; }
