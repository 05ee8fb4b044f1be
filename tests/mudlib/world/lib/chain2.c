/* Inherits chain3, and is itself inherited by chain1 as second link. */
inherit "/world/lib/chain3";
