// emote <text>, or :<text>: show an action to the room.
inherit "/std/command";

string query_usage() { return "emote <text>"; }
string query_summary() { return "show an action: emote waves; or :waves"; }

int do_command(string text) {
    object me = this_player();
    if (!text || text == "") {
        notify_fail("Emote what?\n");
        return 0;
    }
    write(me->query_cap_name() + " " + text + "\n");
    say(me->query_cap_name() + " " + text + "\n");
    return 1;
}
