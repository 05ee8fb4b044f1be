// put <things> in <container>: put things you carry into a bag or box.
inherit "/std/command";

string query_usage() { return "put <thing> in <x>"; }
string query_summary() { return "put something into a container"; }

int do_command(string arg) {
    object me = this_player(), into;
    object *obs;
    string what, where;
    if (!arg || sscanf(arg, "%s in %s", what, where) != 2) {
        notify_fail("Put what in what?\n");
        return 0;
    }
    obs = find_items(what, all_inventory(me));
    if (!sizeof(obs)) {
        notify_fail("You carry no " + trim(what) + ".\n");
        return 0;
    }
    into = find_near(me, trim(where));
    if (!into || !into->is_container()) {
        notify_fail("You see no " + trim(where) + " to put things in.\n");
        return 0;
    }
    // "put all in bag" leaves the bag itself out.
    if (sizeof(obs) > 1)
        obs -= ({ into });
    foreach (object ob in obs) {
        if (!into->can_hold(ob)) {
            write(cap_name(into->query_short()) + " cannot hold " + ob->query_short() + ".\n");
            continue;
        }
        ob->move(into);
        write("You put " + ob->query_short() + " in " + into->query_short() + ".\n");
        say(me->query_cap_name() + " puts " + ob->query_short() + " in " + into->query_short() + ".\n");
    }
    return 1;
}
