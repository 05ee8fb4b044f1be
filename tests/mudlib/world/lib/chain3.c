/* Inherits chain4, the link from which the chain is short enough. */
inherit "/world/lib/chain4";
