// drop <things>: put down things you carry ("drop mug", "drop all").
inherit "/std/command";

string query_usage() { return "drop <thing>"; }
string query_summary() { return "put down something you carry (also: drop all)"; }

int do_command(string arg) {
    object me = this_player();
    object *obs;
    if (!arg || (arg = trim(arg)) == "") {
        notify_fail("Drop what?\n");
        return 0;
    }
    obs = find_items(arg, all_inventory(me));
    if (!sizeof(obs)) {
        notify_fail("You carry no " + arg + ".\n");
        return 0;
    }
    foreach (object ob in obs) {
        if (!environment(me) || !ob->move(environment(me))) {
            write("You cannot drop " + ob->query_short() + ".\n");
            continue;
        }
        write("You drop " + ob->query_short() + ".\n");
        say(me->query_cap_name() + " drops " + ob->query_short() + ".\n");
    }
    return 1;
}
