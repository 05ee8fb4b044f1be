// inventory: what you carry.
inherit "/std/command";

string query_usage() { return "inventory"; }
string query_summary() { return "what you carry; or just i"; }

int do_command(string arg) {
    object *things = all_inventory(this_player());
    if (!sizeof(things)) {
        write("You carry nothing.\n");
        return 1;
    }
    write("You carry:\n");
    foreach (object ob in things)
        write("  " + ob->query_short() + "\n");
    return 1;
}
