// commands.c - the table of commands: one file per command in
// /cmds/player/ and, for the administrator, /cmds/admin/.  A command is
// found by its whole name or by a beginning that fits only one.
//
// To add a command, put a file in one of the folders (see
// /cmds/player/say.c for the shape) and `update /daemon/commands`.

#include <world.h>

static string *player_cmds, *admin_cmds;

// The names of the .c files in `dir`.
private string *scan(string dir) {
    mixed files;
    string *names = ({ });
    if (catch (files = get_dir(dir + "*.c")) || !files) {
        log_line("commands: " + dir + " cannot be listed\n");
        return names;
    }
    foreach (string f in files)
        if (sizeof(f) > 2 && f[<2..] == ".c" && valid_word(f[0..<3]))
            names += ({ f[0..<3] });
    return sort_array(names, 1);
}

void create() {
    player_cmds = scan(PLAYER_CMDS);
    admin_cmds = scan(ADMIN_CMDS);
}

string *query_player_commands() { return player_cmds; }
string *query_admin_commands() { return admin_cmds; }

// The commands whose names begin with `verb`.
string *candidates(string verb, int admin) {
    string *fits = ({ });
    int n;
    if (!valid_word(verb))
        return fits;
    n = sizeof(verb);
    foreach (string c in admin ? player_cmds + admin_cmds : player_cmds)
        if (sizeof(c) >= n && c[0..n - 1] == verb)
            fits += ({ c });
    return fits;
}

// The file of the command `verb`: a whole name, or the beginning of only
// one command's name; 0 when there is none or there are several.
string resolve(string verb, int admin) {
    string *fits;
    if (!valid_word(verb))
        return 0;
    if (member_array(verb, player_cmds) >= 0)
        return PLAYER_CMDS + verb;
    if (admin && member_array(verb, admin_cmds) >= 0)
        return ADMIN_CMDS + verb;
    fits = candidates(verb, admin);
    if (sizeof(fits) != 1)
        return 0;
    return (member_array(fits[0], player_cmds) >= 0 ? PLAYER_CMDS : ADMIN_CMDS) + fits[0];
}
