// ls [dir]: the files of a directory of the world, with their sizes.
inherit "/std/file_command";

string query_usage() { return "ls [dir]"; }
string query_summary() { return "list a directory of the world's files (/ by default)"; }

int do_command(string arg) {
    string dir = arg && trim(arg) != "" ? file_path(arg) : "/";
    mixed *entries;
    if (!dir) {
        notify_fail("That is not a path of the world.\n");
        return 0;
    }
    if (file_size(dir) == -2 && dir[<1] != '/')
        dir += "/";
    entries = get_dir(dir, -1);
    if (!entries) {
        notify_fail("There is no directory " + dir + ".\n");
        return 0;
    }
    foreach (mixed *e in entries)
        printf("  %-30s %s\n", e[0] + (e[1] == -2 ? "/" : ""), e[1] == -2 ? "" : sprintf("%d", e[1]));
    printf("%d %s.\n", sizeof(entries), sizeof(entries) == 1 ? "entry" : "entries");
    return 1;
}
