// go <direction>: walk through an exit of the room.  n, s, e, w, u, d and
// the names of the exits, typed alone, do the same.
inherit "/std/command";

string query_usage() { return "go <direction>"; }
string query_summary() { return "walk; or just n, s, e, w, u, d"; }

private mapping short_dirs = ([ "n": "north", "s": "south", "e": "east", "w": "west",
                                "u": "up", "d": "down" ]);

int do_command(string dir) {
    object me = this_player(), env = environment(me);
    string dest;
    if (!dir || (dir = trim(dir)) == "") {
        notify_fail("Go where?\n");
        return 0;
    }
    dir = lower_text(dir);
    if (short_dirs[dir])
        dir = short_dirs[dir];
    dest = env ? env->query_exit(dir) : 0;
    if (!dest) {
        notify_fail("You cannot go " + dir + ".\n");
        return 0;
    }
    me->move_player(dest, "arrives");
    return 1;
}
