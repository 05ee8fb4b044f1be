/* Inherits a file that load.c expects to be reported missing. */
inherit "/world/lib/no_such_parent";
