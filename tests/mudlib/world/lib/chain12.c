/* Inherits chain13 without code of its own, near the chain's end. */
inherit "/world/lib/chain13";
