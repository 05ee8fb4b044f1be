// master.c - the master of the end-to-end test world: every connection
// gets a fresh /user, and files may be read and written freely.

string get_root_uid() { return "Root"; }
string get_bb_uid() { return "Backbone"; }
string creator_file(string file) { return "Root"; }
string *epilog(int eflag) { return ({ }); }
void preload(string file) { }
int valid_read(string path, object caller, string fun) { return 1; }
int valid_write(string path, object caller, string fun) { return 1; }
void flag(string text) { }
void crash(string message, object giver, object current) { }
void log_error(string file, string message) { debug_message(message); }
void error_handler(mapping err, int caught) {
    debug_message("error: " + err["error"]);
}

object keeper;

void set_keeper(object ob) { keeper = ob; }

// Port numbers ending in 5 answer with the keeper, which already has a
// connection of its own: the driver must refuse the new one.
int doomed;

void set_doomed() { doomed = 1; }

// A doomed master destructs itself inside the next connect().
object connect(int port) {
    if (doomed) {
        destruct(this_object());
        return 0;
    }
    if (port % 10 == 5 && keeper)
        return keeper;
    return clone_object("/user");
}
