// A saved program that inherits parent.c.
#pragma save_binary
inherit "/binaries/lib/parent";

string extra = "x";

mixed value() { return base() + 1 + extra; }
