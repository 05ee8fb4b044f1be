// goto <player|room>: go to a player, or to a room by file name.
inherit "/std/admin_command";

string query_usage() { return "goto <where>"; }
string query_summary() { return "go to a player or a room (/room/tower)"; }

int do_command(string arg) {
    object me = this_player(), dest, who;
    string path, err;
    if (!arg || trim(arg) == "") {
        notify_fail("Goto where?\n");
        return 0;
    }
    if ((who = find_body(arg)) && environment(who))
        dest = environment(who);
    else if ((path = object_path(arg))) {
        err = catch (dest = load_object(path));
        if (err || !dest) {
            notify_fail("There is no room " + path + (err ? ": " + err : ".\n"));
            return 0;
        }
    } else {
        notify_fail("There is no player or room called " + arg + ".\n");
        return 0;
    }
    if (dest == environment(me)) {
        write("You are there already.\n");
        return 1;
    }
    me->move_player(dest, "appears in a puff of smoke");
    return 1;
}
