// master.c - the master of the mud-client options test world: every
// connection gets a fresh /user; MSSP answers with a few variables.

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

object connect(int port) { return clone_object("/user"); }

mapping get_mssp() {
    return ([ "NAME" : "Options World", "GENRE" : "Test",
              "LANGUAGE" : ({ "English", "German" }), "AREAS" : 3,
              "BAD" : this_object() ]);
}
