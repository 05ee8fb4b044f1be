/* Replaces which() but keeps the counter and bump() of base2. */
inherit "/lang/lib/base2";
string which() { return "left2"; }
