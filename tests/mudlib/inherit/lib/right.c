/* Forms a second path to the same base program, with its own counter. */
inherit "/inherit/lib/base";

int right() { return bump(); }
