// status [verbose]: the driver's own figures (objects, memory, strings,
// call_outs); "status verbose" adds the tables.
inherit "/std/admin_command";

string query_usage() { return "status [verbose]"; }
string query_summary() { return "the driver's figures"; }

int do_command(string arg) {
    write(mud_status(arg && trim(arg) == "verbose" ? 1 : 0));
    return 1;
}
