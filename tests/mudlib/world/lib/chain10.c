/* Inherits chain11 and adds nothing, making one link of the chain. */
inherit "/world/lib/chain11";
