// master.c - the master object of the test world.
//
// It holds the policy the tests probe (uids by directory, refused and
// redirected paths, a refused object, virtual objects) and hands the -f
// flags of the runner to /secure/runner, which runs the tests; that keeps
// the run going when a test destructs and so reloads the master.

#define RUNNER "/secure/runner"

// A test makes the next copy of the master fail to load by loading this.
void create() {
    if (find_object("/objects/lib/break_master_reload"))
        throw("master copy refused\n");
}

mixed *errors = ({ });
string *logged = ({ });

string get_root_uid() { return "Root"; }

string get_bb_uid() { return "Backbone"; }

// Objects below /objects/lib/uid/NAME/ belong to NAME (and have no euid until
// they set one), /objects/bb to the backbone; everything else to Root.
string creator_file(string file) {
    string who, rest;
    if (sscanf(file, "/objects/lib/uid/%s/%s", who, rest) == 2)
        return who;
    if (sscanf(file, "/objects/lib/bb/%s", rest) == 1)
        return "Backbone";
    return "Root";
}

int valid_object(object ob) {
    return file_name(ob) != "/objects/lib/denied";
}

int valid_seteuid(object ob, string euid) {
    return euid != "Forbidden";
}

int valid_bind(object binder, object old_owner, object new_owner) {
    return 1;
}

// Objects whose names hold "unshadowable" may not be shadowed.
int valid_shadow(object ob) {
    string a, b;
    return sscanf(file_name(ob), "%sunshadowable%s", a, b) != 2;
}

int valid_hide(object ob) {
    return sscanf(file_name(ob), "/objects/lib/no_hide%*s") != 1;
}

// /secret is refused; /alias/X is redirected to /objects/X; paths with
// "master-says-ok" are allowed whatever they are (the driver's own rule
// still applies).
mixed valid_read(string path, mixed caller, string fun) {
    string rest;
    if (sscanf(path, "/secret/%s", rest) == 1 || path == "/secret")
        return 0;
    if (sscanf(path, "/alias/%s", rest) == 1)
        return "/objects/" + rest;
    return 1;
}

mixed valid_write(string path, mixed caller, string fun) {
    string rest;
    if (sscanf(path, "/secret/%s", rest) == 1)
        return 0;
    if (sscanf(path, "/alias/%s", rest) == 1)
        return "/objects/" + rest;
    if (sscanf(path, "%sredirect-to-parent%s", rest, rest) == 2)
        return "/objects/../secure/master.c";
    return 1;
}

// Names below /virtual/ become clones of a base object that records how
// it was made.
mixed compile_object(string name, int clone, mixed *args) {
    string rest;
    object ob;
    if (sscanf(name, "/virtual/%s", rest) != 1)
        return 0;
    ob = clone_object("/objects/lib/virtual_base");
    ob->setup(name, clone, args);
    return ob;
}

// Every program may be saved as a binary, except one that tests the
// refusal.
int valid_save_binary(string file) {
    return file != "/binaries/lib/refused.c";
}

// Overrides are allowed, except in one file that makes the check itself
// fail in the middle of the compilation.
int valid_override(string file, string name, string main_file) {
    if (file == "/objects/lib/override_throws")
        throw("override check failed\n");
    return 1;
}

// Links are allowed except from /files/tmp/nolink (the driver then refuses
// them anyway).
int valid_link(string from, string to) {
    return from != "/files/tmp/nolink";
}

void error_handler(mapping err, int caught) {
    errors += ({ err });
}

void log_error(string file, string message) {
    logged += ({ message });
    debug_message("LOG " + message);
}

mixed *query_errors() { return errors; }
void clear_errors() { errors = ({ }); }
string *query_logged() { return logged; }
void clear_logged() { logged = ({ }); }

string *other_flags = ({ });
string *query_flags() { return other_flags; }

// "-fFILE FUNCTION" names a test; any other text is kept for the tests.
void flag(string arg) {
    string a, b;
    if (sscanf(arg, "%s %s", a, b) != 2) {
        other_flags += ({ arg });
        return;
    }
    RUNNER->add(arg);
}

int eflag_seen = -1;
int query_eflag() { return eflag_seen; }
void set_eflag(int n) { eflag_seen = n; }

string *epilog(int eflag) {
    eflag_seen = eflag;
    RUNNER->start();
    return ({ "/objects/lib/preloaded", 42, "/objects/lib/preload_error", "/objects/lib/hb_at_start" });
}

void preload(string file) {
    load_object(file);
}

// LPC sockets: refused to objects below /sockets/lib/untrusted; every
// other request is allowed.  The last request is kept for the tests.
mixed *last_socket_request;
mixed *query_last_socket_request() { return last_socket_request; }
int valid_socket(object caller, string what, mixed *info) {
    last_socket_request = ({ caller, what }) + info;
    return !caller || sscanf(file_name(caller), "/sockets/lib/untrusted%*s") != 1;
}

// parse_command's word lists.
string *parse_command_prepos_list() { return ({ "in front of", "in", "on", "with", "into", "from" }); }
string parse_command_all_word() { return "all"; }
