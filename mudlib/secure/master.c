// master.c - the master object of the default world: uids, file policy,
// connections and error reports.
//
// Policy: the objects under /secure act as root; everyone may read the
// whole mudlib; only root objects may write, and only below /data and
// /log; a character's body writes its own save file, the administrator's
// also the rooms, bases, objects and help texts.  A new connection is given to a fresh login object.  Only the
// master makes login objects, and a character's body is made only for a
// connection at the login.  The commands under /cmds/admin/ run only for
// the administrator's own body, typed by its own connection
// (valid_command); every command file asks it before it acts.

#define LOGIN_OB "/secure/login"

static int connecting;   // 1 while connect() makes a login object

// 1 while the command giver is a login object with its connection (the
// simul_efun acting_for_login(), which the master is loaded before).
private int login_acting() {
    object p = this_player();
    return p && interactive(p) && file_name(p)[0..13] == "/secure/login#";
}

string get_root_uid() { return "Root"; }

string get_bb_uid() { return "Backbone"; }

// Files under /secure belong to root, everything else to the backbone.
// A copy of the login object made outside connect(), or a body made for
// anything but a login, gets no uid: the driver refuses the clone.
string creator_file(string file) {
    if (file[0..13] == "/secure/login#" && !connecting)
        return 0;
    if (file[0..11] == "/obj/player#" && !login_acting())
        return 0;
    if (file[0..7] == "/secure/" || file[0..6] == "secure/")
        return "Root";
    return "Backbone";
}

string author_file(string file) { return creator_file(file); }

string domain_file(string file) { return creator_file(file); }

// What is loaded at start-up: the accounts, the daemons, and the rooms,
// so that an error in one of them shows in the log at once.
string *epilog(int eflag) {
    return ({ "/secure/accounts", "/secure/bans", "/daemon/commands", "/daemon/reaper", "/secure/http",
              "/room/void", "/room/square", "/room/tavern", "/room/garden",
              "/room/tower", "/room/tower_top" });
}

static int preloading;   // 1 while preload() loads a file

void preload(string file) {
    preloading = 1;
    catch (load_object(file));
    preloading = 0;
}

// 1 when the error was caught by preload()'s own catch, not by code of
// the object being loaded: the trace holds no other catch.
private int caught_by_preload(mapping err) {
    int catches = 0;
    foreach (mapping f in err["trace"])
        if (f["function"] == "CATCH")
            catches++;
    return catches == 1;
}

object connect(int port) {
    object login;
    connecting = 1;
    catch (login = clone_object(LOGIN_OB));
    connecting = 0;
    return login;
}

int valid_read(string path, object caller, string fun) {
    return 1;
}

// The parts of the world the administrator may change (with the editor):
// rooms, the shared bases, objects and help texts.  /secure, the data and
// the logs stay root's.
private int admin_area(string path) {
    return path[0..5] == "/room/" || path[0..4] == "/std/" || path[0..4] == "/obj/" ||
           path[0..5] == "/help/";
}

// A character's body, whatever uid it was given, writes only its own save
// file, and the administrator's body also the rooms, bases, objects and
// help texts.  Otherwise writing is for root objects, and only into the
// data and log areas.
int valid_write(string path, object caller, string fun) {
    string name;
    if (!caller)
        return 0;
    if (path[0] != '/')
        path = "/" + path;
    if (file_name(caller)[0..11] == "/obj/player#") {
        if (admin_body(caller) && admin_area(path))
            return 1;
        name = caller->query_name();
        return fun == "save_object" && name && path == "/data/player_" + name + ".o";
    }
    if (getuid(caller) != "Root")
        return 0;
    return path[0..5] == "/data/" || path[0..4] == "/log/";
}

// The line editor: a name typed without a leading "/" starts at the root;
// a buffer left open when the administrator's body goes is kept in
// /data/ed_<name>.dead; the editor's options are kept while the world runs.
string make_path_absolute(string path) { return "/" + path; }

string get_save_file_name(string file, object who) {
    return admin_body(who) ? "/data/ed_" + who->query_name() + ".dead" : 0;
}

static mapping ed_setups = ([ ]);

int retrieve_ed_setup(object who) {
    return who && admin_body(who) ? ed_setups[who->query_name()] : 0;
}

int save_ed_setup(object who, int setup) {
    if (!admin_body(who))
        return 0;
    ed_setups[who->query_name()] = setup;
    return 1;
}

// Only the disguise may shadow, and only a character's body.
int valid_shadow(object ob) {
    object by = previous_object();
    return by && ob && file_name(by)[0..20] == "/obj/shadow/disguise#" &&
           file_name(ob)[0..11] == "/obj/player#";
}

// 1 when the command file `file` may run for the body `who`: a player's
// command for any body, an administrator's only for the administrator,
// and only while its own connection typed the command.
int valid_command(string file, object who) {
    if (!file || !who || file_name(who)[0..11] != "/obj/player#")
        return 0;
    if (file[0] != '/')
        file = "/" + file;
    if (file[0..12] == "/cmds/player/")
        return 1;
    if (file[0..11] == "/cmds/admin/")
        return admin_body(who) && who == this_interactive() && interactive(who);
    return 0;
}

int valid_hide(object ob) { return getuid(ob) == "Root"; }

int valid_seteuid(object ob, string euid) {
    return getuid(ob) == "Root" || euid == getuid(ob);
}

int valid_override(string file, string name) {
    return file[0..7] == "/secure/" || file[0..6] == "secure/";
}

// LPC sockets: only the web page of who is online (/secure/http) may
// use them.
int valid_socket(object eff, string fun, mixed *info) {
    return eff && file_name(eff) == "/secure/http";
}

int valid_bind(object binder, object old_owner, object new_owner) {
    return getuid(binder) == "Root";
}

void flag(string text) { }

void crash(string message, object giver, object current) {
    foreach (object u in users())
        tell_object(u, "The world shudders: the driver is going down.\n");
}

// Compile errors go to the log, and to the administrator whose command
// made the compilation.
void log_error(string file, string message) {
    object p = this_interactive();
    log_line("compile error in " + file + ": " + message);
    if (admin_body(p))
        tell_object(p, message);
}

// Where an error happened, as "/room/square.c line 12".
private string where(mapping err) {
    if (!err["file"])
        return "no file";
    return sprintf("%s line %d", err["file"], err["line"]);
}

// The call trace of an error, one frame a line, innermost first.
private string trace_text(mapping err) {
    string text = "";
    mixed *trace = err["trace"];
    if (!trace)
        return text;
    for (int i = sizeof(trace) - 1; i >= 0; i--) {
        mapping f = trace[i];
        text += sprintf("  %s() in %s line %d (object %s)\n",
                        "" + f["function"], "" + f["file"], f["line"],
                        f["object"] ? file_name(f["object"]) : "none");
    }
    return text;
}

// A run-time error: to the log with its place and trace; the
// administrator who made it sees all of it, a player a short message; a
// prompt follows.  Caught errors are the catching code's business, except
// during preload, where they are the only trace of a file that broke.
void error_handler(mapping err, int caught) {
    object p = this_player();
    string text = err["error"];
    if (text && text != "" && text[0] == '*')
        text = text[1..];      // the mark of an error raised by error()
    if (caught) {
        if (preloading && caught_by_preload(err))
            log_line("error during preload: " + text + "  at " + where(err) + "\n" + trace_text(err));
        return;
    }
    log_line("error: " + text + "  at " + where(err) + "\n" + trace_text(err));
    if (!p || !interactive(p))
        return;
    if (admin_body(p))
        tell_object(p, "Error: " + text + "  at " + where(err) + "\n" + trace_text(err));
    else
        tell_object(p, "Something went wrong; it has been noted.\n");
    if (!in_input(p))
        tell_object(p, "> ");
}

string object_name(object ob) {
    string n;
    if (ob && (n = ob->query_name()))
        return n;
    return 0;
}

// MSSP, for crawlers and clients that ask: the driver adds the world's
// name, uptime, port and codebase; the players counted here are the
// characters in the world, not the connections still logging in.
mapping get_mssp() {
    int players = 0;
    foreach (object u in users())
        if (file_name(u)[0..11] == "/obj/player#")
            players++;
    return ([ "PLAYERS": players, "GENRE": "Fantasy", "GAMEPLAY": "Social",
              "FAMILY": "Custom", "LANGUAGE": "English", "ANSI": 0, "GMCP": 1,
              "MCCP": 1, "UTF-8": 1 ]);
}

// The word parse_command reads as "every one of them" ("get all").
string parse_command_all_word() { return "all"; }
