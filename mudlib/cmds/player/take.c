// take <thing>: the same as get.
inherit "/cmds/player/get";

string query_usage() { return "take <thing>"; }
string query_summary() { return "the same as get"; }
string capitalize_verb() { return "Take"; }
