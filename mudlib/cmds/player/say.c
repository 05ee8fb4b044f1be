// say <text>, or '<text>: speak to everyone in the room.  Players hear it
// in their own colours; the rest of the room hears it plainly.
inherit "/std/command";

string query_usage() { return "say <text>"; }
string query_summary() { return "speak to everyone in the room; or '<text>"; }

int do_command(string text) {
    object me = this_player(), env = environment(me);
    object *players = ({ me });
    if (!text || text == "") {
        notify_fail("Say what?\n");
        return 0;
    }
    write(me->colourize("%^CYAN%^You say: " + typed(text) + "%^RESET%^\n"));
    if (env)
        foreach (object ob in all_inventory(env))
            if (ob != me && function_exists("colourize", ob))
                players += ({ ob });
    say(me->query_cap_name() + " says: " + text + "\n", players);
    foreach (object ob in players - ({ me }))
        ob->hear("%^CYAN%^" + me->query_cap_name() + " says: " + typed(text) + "%^RESET%^\n");
    if (env)
        foreach (object ob in all_inventory(env))
            if (ob != me)
                ob->heard(me, text);
    return 1;
}
