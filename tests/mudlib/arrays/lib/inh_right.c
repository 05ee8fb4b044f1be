// The right side.
inherit "/arrays/lib/inh_base";
int right;
