// examine <thing>: one thing closely, as "look at" does.
inherit "/cmds/player/look";

string query_usage() { return "examine <thing>"; }
string query_summary() { return "look at one thing closely"; }

int do_command(string arg) {
    if (!arg || trim(arg) == "") {
        notify_fail("Examine what?\n");
        return 0;
    }
    return ::do_command("at " + trim(arg));
}
