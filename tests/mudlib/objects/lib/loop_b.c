/* Closes the inheritance cycle by naming loop_a, which inherits this file. */
inherit "/objects/lib/loop_a";
