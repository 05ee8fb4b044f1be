// dump <thing> [code] [lines]: write an object's compiled program to
// /log/dump_<you> (with the disassembly, the line numbers) and show it.
inherit "/std/admin_command";

string query_usage() { return "dump <x> [code]"; }
string query_summary() { return "an object's compiled program; code: disassembled"; }

int do_command(string arg) {
    object ob;
    string what, text;
    int flags = 0;
    mixed *r;
    if (!arg || (arg = trim(arg)) == "") {
        notify_fail("Dump what?\n");
        return 0;
    }
    what = arg;
    // The flags are bits: 1 for code, 2 for lines, 3 for both. The two-word forms must be tried
    // first, since "mug code lines" would also match the plain "code" pattern. With no match, what
    // remains the whole argument.
    if (sscanf(arg, "%s code lines", what) == 1 || sscanf(arg, "%s lines code", what) == 1)
        flags = 3;
    else if (sscanf(arg, "%s code", what) == 1)
        flags = 1;
    else if (sscanf(arg, "%s lines", what) == 1)
        flags = 2;
    ob = find_thing(this_player(), what);
    if (!ob) {
        notify_fail("There is no " + what + " to dump.\n");
        return 0;
    }
    r = "/secure/eval"->dump(ob, flags);
    if (!r)
        return 0;
    // A filled r[1] is the error text; otherwise r[0] is the path of the written dump.
    if (r[1]) {
        write("Cannot dump " + file_name(ob) + ": " + r[1]);
        return 1;
    }
    write("The program of " + file_name(ob) + " is in " + r[0] + ".\n");
    // Shows at most the first 60 lines. A failed read is ignored, since the path has already been
    // reported.
    if (!catch (text = read_file(r[0], 1, 60)) && text)
        write(text);
    return 1;
}
