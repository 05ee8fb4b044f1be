/* Inherits loop_b, which inherits this file in turn, so loading cannot finish. */
inherit "/objects/lib/loop_b";
