// master.c - the master object of the default world: uids, file policy,
// connections and error reports.
//
// Policy: the objects under /secure act as root; everyone may read the
// whole mudlib; only root objects may write, and only below /data and
// /log.  A new connection is given to a fresh login object.  Only the
// master makes login objects, and a character's body is made only for a
// connection at the login.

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

string *epilog(int eflag) {
    return ({ "/secure/accounts" });
}

void preload(string file) {
    catch (load_object(file));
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

// Writing is for root objects, and only into the data and log areas; a
// character's body may also write its own save file.
int valid_write(string path, object caller, string fun) {
    if (!caller)
        return 0;
    if (path[0] != '/')
        path = "/" + path;
    if (getuid(caller) != "Root") {
        string name;
        if (fun != "save_object" || file_name(caller)[0..11] != "/obj/player#")
            return 0;
        name = caller->query_name();
        return name && path == "/data/player_" + name + ".o";
    }
    return path[0..5] == "/data/" || path[0..4] == "/log/";
}

int valid_shadow(object ob) { return 0; }

int valid_hide(object ob) { return getuid(ob) == "Root"; }

int valid_seteuid(object ob, string euid) {
    return getuid(ob) == "Root" || euid == getuid(ob);
}

int valid_override(string file, string name) {
    return file[0..7] == "/secure/" || file[0..6] == "secure/";
}

int valid_socket(object eff, string fun, mixed *info) { return 0; }

int valid_bind(object binder, object old_owner, object new_owner) {
    return getuid(binder) == "Root";
}

void flag(string text) { }

void crash(string message, object giver, object current) {
    foreach (object u in users())
        tell_object(u, "The world shudders: the driver is going down.\n");
}

void log_error(string file, string message) {
    debug_message("compile error in " + file + ": " + message);
}

void error_handler(mapping err, int caught) {
    object p = this_player();
    if (caught)
        return;
    if (p && interactive(p))
        tell_object(p, "Something went wrong: " + err["error"]);
    debug_message("error: " + err["error"]);
}

string object_name(object ob) {
    string n;
    if (ob && (n = ob->query_name()))
        return n;
    return 0;
}
