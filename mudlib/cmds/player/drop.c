// drop <thing>: put down something you carry.
inherit "/std/command";

string query_usage() { return "drop <thing>"; }
string query_summary() { return "put down something you carry"; }

int do_command(string arg) {
    object me = this_player(), ob;
    if (!arg || (arg = trim(arg)) == "") {
        notify_fail("Drop what?\n");
        return 0;
    }
    ob = present(lower_text(arg), me);
    if (!ob) {
        notify_fail("You carry no " + arg + ".\n");
        return 0;
    }
    if (!environment(me) || !ob->move(environment(me))) {
        notify_fail("You cannot drop " + ob->query_short() + ".\n");
        return 0;
    }
    write("You drop " + ob->query_short() + ".\n");
    say(me->query_cap_name() + " drops " + ob->query_short() + ".\n");
    return 1;
}
