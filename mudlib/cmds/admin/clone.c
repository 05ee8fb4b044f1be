// clone <file>: make a copy of an object; it goes into your hands, or
// into the room when it cannot be carried (a living, a fixed thing).
inherit "/std/admin_command";

string query_usage() { return "clone <file>"; }
string query_summary() { return "make an object (/obj/mug)"; }

int do_command(string arg) {
    object me = this_player(), ob;
    string path = object_path(arg), err;
    if (!path || sscanf(path, "%*s#") == 1) {
        notify_fail("Clone what?  Give a file name, like /obj/mug.\n");
        return 0;
    }
    err = catch (ob = clone_object(path));
    if (err || !ob) {
        notify_fail("Cannot clone " + path + (err ? ": " + err : ".\n"));
        return 0;
    }
    if (!living(ob) && !ob->query_no_get() && ob->move(me))
        write("You clone " + file_name(ob) + " into your hands.\n");
    else if (ob->move(environment(me)))
        write("You clone " + file_name(ob) + " into the room.\n");
    else
        write("You clone " + file_name(ob) + "; it is nowhere.\n");
    return 1;
}
