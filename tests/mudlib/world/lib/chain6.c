/* Inherits chain7, passing depth() up unchanged from the chain's end. */
inherit "/world/lib/chain7";
