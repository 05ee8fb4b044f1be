// unban <name|address>: lift a ban.
inherit "/std/admin_command";

string query_usage() { return "unban <who|addr>"; }
string query_summary() { return "lift a ban"; }

int do_command(string arg) {
    if (!arg || (arg = lower_text(trim(arg))) == "") {
        notify_fail("Unban whom?\n");
        return 0;
    }
    if (!"/secure/bans"->unban(arg)) {
        write(arg + " is not banned.\n");
        return 1;
    }
    write("The ban on " + arg + " is lifted.\n");
    return 1;
}
