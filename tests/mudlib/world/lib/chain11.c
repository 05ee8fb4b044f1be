/* Inherits chain12 and adds nothing, one more step towards depth(). */
inherit "/world/lib/chain12";
