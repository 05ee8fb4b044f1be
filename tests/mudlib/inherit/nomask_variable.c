// expect-compile-error: Illegal to redefine 'nomask' variable "locked_var"
inherit "/inherit/lib/nmvar";

int locked_var;
