/* Inherits chain14, the program that finally defines the chain's depth(). */
inherit "/world/lib/chain14";
