// inventory: what you carry.
inherit "/std/command";

string query_usage() { return "inventory"; }
string query_summary() { return "what you carry; or just i"; }

int do_command(string arg) {
    object *things = all_inventory(this_player());
    string *shorts = ({ });
    if (!sizeof(things)) {
        write("You carry nothing.\n");
        return 1;
    }
    foreach (object ob in things)
        if (ob->query_short())
            shorts += ({ ob->query_short() });
    write("You carry " + (sizeof(shorts) ? count_text(shorts) : "nothing you can name") + ".\n");
    return 1;
}
