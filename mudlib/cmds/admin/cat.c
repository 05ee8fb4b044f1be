// cat <file>: a file of the world, whole.
inherit "/std/file_command";

string query_usage() { return "cat <file>"; }
string query_summary() { return "show a file (more shows it a page at a time)"; }

int do_command(string arg) {
    string path = file_path(arg), text;
    if (!path) {
        notify_fail("Cat which file?\n");
        return 0;
    }
    // file_size is negative for a missing file and for a directory, so read_file is reached only
    // for a real file; a result of 0 gets the same message.
    if (file_size(path) < 0 || !(text = read_file(path))) {
        notify_fail("Cannot read " + path + ".\n");
        return 0;
    }
    write(text);
    return 1;
}
