/* Inherits chain5; load.c expects loading from here on to succeed. */
inherit "/world/lib/chain5";
