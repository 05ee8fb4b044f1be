/* Inherits itself, which load.c expects to be refused at once. */
inherit "/world/lib/self_inherit";
