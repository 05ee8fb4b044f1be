// file_command.c - what the administrator's file commands inherit (ls,
// cat, more, ed): the admin command base and the reading of a file name.
// Every access goes through the master's valid_read and valid_write like
// any other file efun call.
inherit "/std/admin_command";

// The file `arg` names, as "/dir/file" with its ending kept, or 0 when it
// is not a plain path inside the mudlib (see object_path).
string file_path(string arg) {
    string path = object_path(arg);
    if (path && sscanf(path, "%*s#") == 1)
        return 0;
    arg = trim(arg);
    if (path && sizeof(arg) > 2 && arg[<2..] == ".c")
        path += ".c";
    return path;
}
