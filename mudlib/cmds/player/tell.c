// tell <who> <text>: speak to one player anywhere in the world.
inherit "/std/command";

string query_usage() { return "tell <who> <text>"; }
string query_summary() { return "speak to one player anywhere"; }

int do_command(string arg) {
    string who, text;
    object target;
    if (!arg || sscanf(arg, "%s %s", who, text) != 2 || trim(text) == "") {
        notify_fail("Tell whom what?\n");
        return 0;
    }
    target = find_body(who);
    if (!target) {
        notify_fail("No one called " + who + " is here.\n");
        return 0;
    }
    if (!interactive(target)) {
        write(target->cap() + " has lost the link and cannot hear you.\n");
        return 1;
    }
    target->hear("%^MAGENTA%^" + this_player()->query_cap_name() + " tells you: " + typed(text) +
                 "%^RESET%^\n");
    write(this_player()->colourize("%^MAGENTA%^You tell " + target->cap() + ": " + typed(text) +
                                   "%^RESET%^\n"));
    return 1;
}
