// ed <file>: edit a file of the world with the line editor.  What may be
// written is the master's valid_write: for the administrator the rooms,
// the shared bases, the objects and the help texts.
inherit "/std/file_command";

string query_usage() { return "ed <file>"; }
string query_summary() { return "edit a file with the line editor (h for its help, then update)"; }

void ed_done() {
    write("You leave the editor.\n");
}

int do_command(string arg) {
    string path = file_path(arg);
    if (!path) {
        notify_fail("Edit which file?  Give its name, like /room/square.c.\n");
        return 0;
    }
    if (in_edit(this_player())) {
        notify_fail("You are editing already.\n");
        return 0;
    }
    ed(path, "ed_done");
    return 1;
}
