/* Inherits chain8, a link with no variables or functions added. */
inherit "/world/lib/chain8";
