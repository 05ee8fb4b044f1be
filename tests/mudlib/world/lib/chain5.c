/* Inherits chain6 and only lengthens the chain by one program. */
inherit "/world/lib/chain6";
