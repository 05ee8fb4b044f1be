/* Starts an inherit chain fourteen programs deep, which load.c expects refused. */
inherit "/world/lib/chain2";
