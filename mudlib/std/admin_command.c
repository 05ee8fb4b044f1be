// admin_command.c - what the administrator's commands inherit: the
// command base (whose main() lets them run only for the administrator)
// and the reading of file and object names.

inherit "/std/command";

// The file name `arg` stands for, as "/dir/file" (no ".c"), or 0 when it
// is not a plain path inside the mudlib: every part a name of letters,
// digits, '_', '-' or '.', none of them "." or "..".  A clone's "#<n>"
// may end it.
string object_path(string arg) {
    string *parts = ({ }), part = "", path, clone = "";
    int i, n;
    if (!arg || (arg = trim(arg)) == "")
        return 0;
    if (sscanf(arg, "%s#%s", path, clone) == 2) {
        int num;
        if (sscanf(clone, "%d", num) != 1 || sprintf("%d", num) != clone || num < 0)
            return 0;
        clone = "#" + clone;
        arg = path;
    }
    if (sizeof(arg) > 2 && arg[<2..] == ".c")
        arg = arg[0..<3];
    n = sizeof(arg);
    for (i = 0; i <= n; i++) {
        int c = i < n ? arg[i] : '/';
        if (c == '/') {
            if (part == "." || part == "..")
                return 0;
            if (part != "")
                parts += ({ part });
            part = "";
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            return 0;
        part += sprintf("%c", c);
    }
    if (!sizeof(parts))
        return 0;
    path = "";
    foreach (string p in parts)
        path += "/" + p;
    return path + clone;
}

// A thing the administrator names: something carried or in the room, a
// player, or a loaded object by file name.
object find_thing(object me, string arg) {
    object ob;
    string path;
    if (!arg || (arg = trim(arg)) == "")
        return 0;
    if ((ob = find_near(me, arg)) || (ob = find_body(arg)))
        return ob;
    path = object_path(arg);
    return path ? find_object(path) : 0;
}
