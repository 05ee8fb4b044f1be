// kick <player>: save a player and put it out of the world.
inherit "/std/admin_command";

string query_usage() { return "kick <who>"; }
string query_summary() { return "save a player and close its connection"; }

int do_command(string arg) {
    object me = this_player(), who = find_body(arg);
    if (!who) {
        notify_fail("No one called " + (arg ? trim(arg) : "that") + " is in the world.\n");
        return 0;
    }
    if (who == me) {
        notify_fail("Use quit to leave.\n");
        return 0;
    }
    log_line("kick: " + me->query_name() + " kicked " + who->query_name() + "\n");
    write("You kick " + who->cap() + " out of the world.\n");
    who->quit("You are put out of the world by " + me->cap() + ".\n", "is put out of the world");
    return 1;
}
