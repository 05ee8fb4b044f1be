/* Inherits loop_b, which inherits this one, forming an endless chain. */
inherit "/world/lib/loop_b";
