// master.c - the master of the fault-injection world: every connection
// gets a fresh /player, files may be read and written freely, and crash()
// saves every player before the driver goes down.

string get_root_uid() { return "Root"; }
string get_bb_uid() { return "Backbone"; }
string creator_file(string file) { return "Root"; }
string *epilog(int eflag) { return ({ }); }
void preload(string file) { }
int valid_read(string path, object caller, string fun) { return 1; }
int valid_write(string path, object caller, string fun) { return 1; }
void flag(string text) { }
void log_error(string file, string message) { debug_message(message); }
void error_handler(mapping err, int caught) {
    debug_message("error: " + err["error"]);
}

object connect(int port) { return clone_object("/player"); }

// Saves each player and says so in the log, one line per player, then
// the count: the test reads these lines.
void crash(string message, object giver, object current) {
    int n;
    debug_message("crash: " + message + "\n");
    foreach (object u in users()) {
        if (u->save_me())
            n++;
        tell_object(u, "CRASH " + message + "\n");
    }
    debug_message("crash: saved " + n + " players\n");
}
