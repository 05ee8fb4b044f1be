// colour [on|off]: whether colour tokens show as terminal colours.
inherit "/std/command";

string query_usage() { return "colour [on|off]"; }
string query_summary() { return "show colours, or not"; }

int do_command(string arg) {
    object me = this_player();
    if (arg)
        arg = lower_text(trim(arg));
    if (arg == "on" || arg == "off") {
        me->set_colour(arg == "on");
        me->save_me();
    } else if (arg && arg != "") {
        notify_fail("Colour on or off?\n");
        return 0;
    }
    write(me->colourize("Colour is " + (me->query_colour() ? "%^GREEN%^on%^RESET%^" : "off") + ".\n"));
    return 1;
}
