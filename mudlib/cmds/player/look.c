// look [at|in <thing>]: the room, or one thing in it or carried.
inherit "/std/command";

string query_usage() { return "look [at <thing>]"; }
string query_summary() { return "the room, its exits and who is here; or one thing"; }

// Shows `what` (a word) to `me`: something carried or here, or a detail
// of the room.  0 when there is nothing of that name.
int look_at(object me, string what) {
    object ob = find_near(me, what), env = environment(me);
    string detail;
    if (ob) {
        write(ob->query_long());
        return 1;
    }
    detail = env ? env->query_detail(lower_text(what)) : 0;
    if (detail) {
        write(detail);
        return 1;
    }
    notify_fail("You see no " + what + " here.\n");
    return 0;
}

int do_command(string arg) {
    object me = this_player();
    string what;
    if (!arg || (arg = trim(arg)) == "") {
        me->look();
        return 1;
    }
    arg = lower_text(arg);
    if (sscanf(arg, "at %s", what) == 1 || sscanf(arg, "in %s", what) == 1)
        arg = trim(what);
    return look_at(me, arg);
}
