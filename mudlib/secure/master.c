// master.c - the smallest master object the driver boots with: every
// object gets the root uid, nothing is preloaded and every file request
// inside the mudlib is allowed.

string get_root_uid() { return "Root"; }

string get_bb_uid() { return "Backbone"; }

string creator_file(string file) { return "Root"; }

string *epilog(int eflag) { return ({ }); }

void preload(string file) { }

int valid_read(string path, object caller, string fun) { return 1; }

int valid_write(string path, object caller, string fun) { return 1; }

void flag(string text) { }

void crash(string message, object giver, object current) { }

void log_error(string file, string message) { }
