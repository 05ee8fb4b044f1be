// reset [file]: run an object's reset now (the room you are in by
// default): a room puts back the things that are gone.
inherit "/std/admin_command";

string query_usage() { return "reset [file]"; }
string query_summary() { return "reset a room now: its things come back"; }

int do_command(string arg) {
    object me = this_player(), ob;
    if (!arg || trim(arg) == "")
        ob = environment(me);
    else
        ob = find_thing(me, arg);
    if (!ob) {
        notify_fail("There is no " + (arg ? trim(arg) : "room") + " to reset.\n");
        return 0;
    }
    ob->reset();
    write("Reset " + file_name(ob) + ".\n");
    return 1;
}
