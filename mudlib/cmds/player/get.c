// get <thing> [from <container>]: pick something up.
inherit "/std/command";

string query_usage() { return "get <thing>"; }
string query_summary() { return "pick something up (also: get <thing> from <bag>)"; }
string capitalize_verb() { return "Get"; }

int do_command(string arg) {
    object me = this_player(), ob, from;
    string what, where, why;
    if (!arg || (arg = trim(arg)) == "") {
        notify_fail(capitalize_verb() + " what?\n");
        return 0;
    }
    if (sscanf(arg, "%s from %s", what, where) == 2) {
        from = find_near(me, trim(where));
        if (!from || !from->is_container()) {
            notify_fail("You see no " + trim(where) + " to take things from.\n");
            return 0;
        }
        ob = present(lower_text(trim(what)), from);
    } else {
        what = arg;
        ob = environment(me) ? present(lower_text(what), environment(me)) : 0;
    }
    if (!ob) {
        notify_fail("There is no " + what + " here.\n");
        return 0;
    }
    if (living(ob) || !function_exists("move", ob)) {
        notify_fail("You cannot take " + (ob->query_short() ? ob->query_short() : what) + ".\n");
        return 0;
    }
    if ((why = ob->query_no_get())) {
        write(why);
        return 1;
    }
    if (!ob->move(me)) {
        notify_fail("You cannot take " + ob->query_short() + ".\n");
        return 0;
    }
    write("You take " + ob->query_short() + ".\n");
    say(me->query_cap_name() + " takes " + ob->query_short() + ".\n");
    return 1;
}
