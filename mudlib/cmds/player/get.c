// get <things> [from <container>]: pick things up ("get mug",
// "get all", "get two mugs", "get second mug from bag").
inherit "/std/command";

string query_usage() { return "get <thing>"; }
string query_summary() { return "pick something up (also: get all, get <thing> from <bag>)"; }
string capitalize_verb() { return "Get"; }

// Takes one thing; 1 when it came along.  `quiet` skips the things that
// cannot be taken without a word, as "get all" does.
private int take_one(object me, object ob, int quiet) {
    string why;
    if (living(ob) || !function_exists("move", ob)) {
        if (!quiet)
            write("You cannot take " + ob->query_short() + ".\n");
        return 0;
    }
    if ((why = ob->query_no_get())) {
        if (!quiet)
            write(why);
        return 0;
    }
    if (!ob->move(me)) {
        write("You cannot take " + ob->query_short() + ".\n");
        return 0;
    }
    write("You take " + ob->query_short() + ".\n");
    say(me->query_cap_name() + " takes " + ob->query_short() + ".\n");
    return 1;
}

int do_command(string arg) {
    object me = this_player(), from;
    object *obs;
    string what, where;
    int many;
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
        obs = find_items(what, all_inventory(from));
    } else {
        what = arg;
        obs = environment(me) ? find_items(what, all_inventory(environment(me)) - ({ me })) : ({ });
    }
    if (!sizeof(obs)) {
        notify_fail("There is no " + trim(what) + " here.\n");
        return 0;
    }
    // One named thing answers why it stays; of many, those that cannot
    // come are passed over.
    many = sizeof(obs) > 1 || lower_text(trim(what)) == "all";
    if (many) {
        object *can = ({ });
        foreach (object ob in obs)
            if (!living(ob) && function_exists("move", ob) && !ob->query_no_get())
                can += ({ ob });
        if (!sizeof(can)) {
            notify_fail("There is nothing here you can take.\n");
            return 0;
        }
        obs = can;
    }
    foreach (object ob in obs)
        take_one(me, ob, many);
    return 1;
}
