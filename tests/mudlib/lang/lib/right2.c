/* Adds nothing to base2, so which() still answers "base2". */
inherit "/lang/lib/base2";
