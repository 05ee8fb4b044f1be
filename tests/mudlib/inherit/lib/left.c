/* Calls bump by name, so the inheriting program's winning definition runs. */
inherit "/inherit/lib/base";

int left() { return bump(); }
