// Inherits the base and a second program; has its own variables and an
// initialiser.
#pragma save_types
inherit "/object_info/lib/info_base";
inherit "/object_info/lib/info_other";

object *top_list = ({ });
float top_real;

string top_fn(object ob, mixed *list) { return "top"; }
int call_base() { return base_fn(1, "x"); }
function make_pointer() { return (: top_fn :); }
