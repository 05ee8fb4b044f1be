// more <file>: a file a page at a time; Return shows the next page, q
// stops.
inherit "/std/file_command";

#define PAGE 20

string query_usage() { return "more <file>"; }
string query_summary() { return "show a file a page at a time"; }

static void page(string input, string path, int line) {
    string text;
    if (input == "q" || !(text = read_file(path, line, PAGE)))
        return;
    write(text);
    if (!read_file(path, line + PAGE, 1)) {
        write("(end of " + path + ")\n");
        return;
    }
    write("--More-- (" + path + " from line " + (line + PAGE) + ": Return, or q to stop) ");
    input_to("page", 0, path, line + PAGE);
}

int do_command(string arg) {
    string path = file_path(arg);
    if (!path || file_size(path) < 0) {
        notify_fail("More of which file?\n");
        return 0;
    }
    page("", path, 1);
    return 1;
}
