// Keeps a function pointer into its own program.
inherit "/object_info/lib/info_base";

function f;

void create() { f = (: base_fn :); }
