// say <text>, or '<text>: speak to everyone in the room.
inherit "/std/command";

string query_usage() { return "say <text>"; }
string query_summary() { return "speak to everyone in the room; or '<text>"; }

int do_command(string text) {
    object me = this_player(), env = environment(me);
    if (!text || text == "") {
        notify_fail("Say what?\n");
        return 0;
    }
    write("You say: " + text + "\n");
    say(me->query_cap_name() + " says: " + text + "\n");
    if (env)
        foreach (object ob in all_inventory(env))
            if (ob != me)
                ob->heard(me, text);
    return 1;
}
