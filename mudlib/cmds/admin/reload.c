// reload [file]: another name of update.
inherit "/cmds/admin/update";

string query_usage() { return "reload [file]"; }
string query_summary() { return "the same as update"; }
