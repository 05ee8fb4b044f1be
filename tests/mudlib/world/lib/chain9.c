/* Inherits chain10, continuing the numbered chain without adding any code. */
inherit "/world/lib/chain10";
