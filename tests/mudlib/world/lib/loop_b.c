/* Closes the inherit loop by naming loop_a as its parent. */
inherit "/world/lib/loop_a";
