// give <things> to <someone>: hand things you carry to a player or NPC
// in the room ("give mug to mara").
inherit "/std/command";

string query_usage() { return "give <thing> to <someone>"; }
string query_summary() { return "hand something you carry to someone here"; }

int do_command(string arg) {
    object me = this_player(), to;
    object *obs;
    string what, who;
    if (!arg || sscanf(arg, "%s to %s", what, who) != 2) {
        notify_fail("Give what to whom?\n");
        return 0;
    }
    obs = find_items(what, all_inventory(me));
    if (!sizeof(obs)) {
        notify_fail("You carry no " + trim(what) + ".\n");
        return 0;
    }
    who = trim(who);
    to = environment(me) && who != "" ? present(lower_text(who), environment(me)) : 0;
    if (!to || !living(to) || to == me) {
        notify_fail("There is no " + who + " here to give things to.\n");
        return 0;
    }
    foreach (object ob in obs) {
        if (!ob->move(to)) {
            write("You cannot give " + ob->query_short() + " away.\n");
            continue;
        }
        write("You give " + ob->query_short() + " to " + to->query_short() + ".\n");
        tell_object(to, me->query_cap_name() + " gives you " + ob->query_short() + ".\n");
        say(me->query_cap_name() + " gives " + ob->query_short() + " to " + to->query_short() + ".\n", ({ me, to }));
    }
    return 1;
}
