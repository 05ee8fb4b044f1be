// The left side.
inherit "/arrays/lib/inh_base";
int left;
