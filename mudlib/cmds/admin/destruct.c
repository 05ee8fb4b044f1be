// destruct <thing>: destroy an object, carried, in the room or by file
// name.  Players are kicked, not destroyed.
inherit "/std/admin_command";

string query_usage() { return "destruct <thing>"; }
string query_summary() { return "destroy an object"; }

int do_command(string arg) {
    object ob = find_thing(this_player(), arg);
    string name;
    if (!ob) {
        notify_fail("There is no " + (arg ? trim(arg) : "such thing") + " to destruct.\n");
        return 0;
    }
    if (file_name(ob)[0..11] == "/obj/player#" || file_name(ob)[0..7] == "/secure/") {
        notify_fail("Not that one: kick players, and /secure stays.\n");
        return 0;
    }
    name = file_name(ob);
    destruct(ob);
    write("Destructed " + name + ".\n");
    return 1;
}
