// admin_cmds.c - the administrator's commands over the world's files:
// ls, cat, more, ed and update.  The body of an administrator hands them
// here; every file access goes through the master's policy like any other.

#define PAGE 20

// A typed path made absolute: relative names start at the root.
string full_path(string arg) {
    if (!arg || arg == "")
        return "/";
    return arg[0] == '/' ? arg : "/" + arg;
}

int ls(string arg) {
    string path = full_path(arg);
    mixed *entries;
    if (file_size(path) == -2 && path[<1] != '/')
        path += "/";
    entries = get_dir(path, -1);
    if (!entries) {
        write("No such file or directory: " + path + "\n");
        return 1;
    }
    foreach (mixed *e in entries)
        printf("%-30s %s\n", e[0] + (e[1] == -2 ? "/" : ""),
               e[1] == -2 ? "" : sprintf("%d", e[1]));
    return 1;
}

int cat(string arg) {
    string text;
    if (!arg) {
        write("Cat which file?\n");
        return 1;
    }
    text = read_file(full_path(arg));
    if (!text) {
        write("Cannot read " + full_path(arg) + ".\n");
        return 1;
    }
    write(text);
    return 1;
}

// more: the file a page at a time; Return shows the next page, q stops.
void more_page(string input, string file, int line) {
    string text;
    if (input == "q")
        return;
    text = read_file(file, line, PAGE);
    if (!text) {
        write("(end of " + file + ")\n");
        return;
    }
    write(text);
    if (!read_file(file, line + PAGE, 1)) {
        write("(end of " + file + ")\n");
        return;
    }
    write("--More-- (line " + (line + PAGE) + ", Return for more, q to stop) ");
    input_to("more_page", 0, file, line + PAGE);
}

int more(string arg) {
    string file = full_path(arg);
    if (!arg || file_size(file) < 0) {
        write("More of which file?\n");
        return 1;
    }
    more_page("", file, 1);
    return 1;
}

void ed_done() {
    write("You leave the editor.\n");
}

int edit(string arg) {
    if (!arg) {
        write("Edit which file?\n");
        return 1;
    }
    if (in_edit(this_player())) {
        write("You are already editing.\n");
        return 1;
    }
    ed(full_path(arg), "ed_done");
    return 1;
}

// update: loads a room's file again.  The players in it wait in a holding
// room meanwhile and come back into the new copy, where they look around.
int update(string arg) {
    string file;
    object old, hold, room;
    object *inside = ({ });
    string err;
    if (!arg) {
        write("Update which file?\n");
        return 1;
    }
    file = full_path(arg);
    if (file[<2..] == ".c")
        file = file[0..<3];
    old = find_object(file);
    if (old) {
        foreach (object ob in all_inventory(old))
            if (interactive(ob))
                inside += ({ ob });
        hold = clone_object("/std/room");
        hold->set_short("Between places");
        foreach (object p in inside)
            p->move_player(hold, "waits");
        destruct(old);
    }
    err = catch (room = load_object(file));
    if (err || !room) {
        write("Update of " + file + " failed: " + (err ? err : "no object\n"));
        foreach (object p in inside)
            if (p)
                p->move_player("/room/square", "arrives");
    } else {
        write("Updated " + file + ".\n");
        foreach (object p in inside)
            if (p)
                p->move_player(room, "arrives");
    }
    if (hold)
        destruct(hold);
    return 1;
}

// 1 when the verb was one of these commands.
int run(string verb, string arg) {
    switch (verb) {
    case "ls": return ls(arg);
    case "cat": return cat(arg);
    case "more": return more(arg);
    case "ed": return edit(arg);
    case "update": return update(arg);
    }
    return 0;
}
