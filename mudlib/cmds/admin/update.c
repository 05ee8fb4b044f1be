// update [file]: compile an object again from its file (the room you are
// in when no file is named).  Players in a room being updated wait in the
// void and come back to the new room.
inherit "/std/admin_command";
#include <world.h>

string query_usage() { return "update [file]"; }
string query_summary() { return "compile an object again; the room you are in by default"; }

int do_command(string arg) {
    object me = this_player(), ob, *bodies = ({ }), wait;
    string path, err;
    if (!arg || trim(arg) == "")
        path = environment(me) ? file_name(environment(me)) : 0;
    else
        path = object_path(arg);
    if (!path || sscanf(path, "%*s#") == 1) {
        notify_fail("Update what?  Give a file name, like /room/square.\n");
        return 0;
    }
    if (path[0..7] == "/secure/") {
        notify_fail("The files of /secure are loaded at start-up only.\n");
        return 0;
    }
    if ((ob = find_object(path))) {
        foreach (object body in all_inventory(ob))
            if (file_name(body)[0..11] == "/obj/player#")
                bodies += ({ body });
        if (sizeof(bodies)) {
            wait = load_object(path == VOID_ROOM ? START_ROOM : VOID_ROOM);
            foreach (object body in bodies)
                body->move_player(wait, "arrives");
        }
        destruct(ob);
    }
    err = catch (ob = load_object(path));
    if (err || !ob) {
        write("Cannot load " + path + ": " + (err ? err : "no object.\n"));
        return 1;
    }
    write("Updated " + path + ".\n");
    foreach (object body in bodies)
        if (body)
            body->move_player(ob, "arrives");
    return 1;
}
