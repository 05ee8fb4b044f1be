// master.c - the master object of the test world.
//
// Besides the policy the tests probe (uids by directory, refused and
// redirected paths, a refused object, virtual objects), it runs the tests:
// the runner passes one -f flag per test ("FILE FUNCTION"); each test is
// called with a verdict function.  A test answers 1 (passed), a string
// (failed, the reason) or WAIT, after which it calls the verdict function
// with 1 or a reason.  Results go to the debug log as "PASS ..." and
// "FAIL ..." lines; "DONE" ends the run.

#define WAIT -1
#define TIMEOUT 2000

string *queue = ({ });
int total, done, passed, failed;
int awaiting = -1;
string current_test;
mixed *errors = ({ });
string *logged = ({ });

string get_root_uid() { return "Root"; }

string get_bb_uid() { return "Backbone"; }

// Objects below /world/uid/NAME/ belong to NAME (and have no euid until
// they set one), /world/bb to the backbone; everything else to Root.
string creator_file(string file) {
    string who, rest;
    if (sscanf(file, "/world/uid/%s/%s", who, rest) == 2)
        return who;
    if (sscanf(file, "/world/bb/%s", rest) == 1)
        return "Backbone";
    return "Root";
}

int valid_object(object ob) {
    return file_name(ob) != "/world/lib/denied";
}

int valid_seteuid(object ob, string euid) {
    return euid != "Forbidden";
}

int valid_hide(object ob) {
    return file_name(ob) != "/world/lib/no_hide";
}

// /secret is refused; /alias/X is redirected to /world/X; paths with
// "master-says-ok" are allowed whatever they are (the driver's own rule
// still applies).
mixed valid_read(string path, mixed caller, string fun) {
    string rest;
    if (sscanf(path, "/secret/%s", rest) == 1 || path == "/secret")
        return 0;
    if (sscanf(path, "/alias/%s", rest) == 1)
        return "/world/" + rest;
    return 1;
}

mixed valid_write(string path, mixed caller, string fun) {
    string rest;
    if (sscanf(path, "/secret/%s", rest) == 1)
        return 0;
    if (sscanf(path, "/alias/%s", rest) == 1)
        return "/world/" + rest;
    if (sscanf(path, "%sredirect-to-parent%s", rest, rest) == 2)
        return "/world/../secure/master.c";
    return 1;
}

// Names below /virtual/ become clones of a base object that records how
// it was made.
mixed compile_object(string name, int clone, mixed *args) {
    string rest;
    object ob;
    if (sscanf(name, "/virtual/%s", rest) != 1)
        return 0;
    ob = clone_object("/world/lib/virtual_base");
    ob->setup(name, clone, args);
    return ob;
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

void flag(string arg) {
    queue += ({ arg });
    total++;
}

string *epilog(int eflag) {
    call_out("run_next", 0);
    return ({ "/world/lib/preloaded", 42, "/world/lib/preload_error" });
}

void preload(string file) {
    load_object(file);
}

static string describe(mixed v) {
    string s;
    if (!catch(s = "" + v))
        return s;
    return "(a value that is not text)";
}

static void report(mixed verdict) {
    if (verdict == 1) {
        passed++;
        debug_message("PASS " + current_test);
    } else {
        failed++;
        debug_message("FAIL " + current_test + ": " + describe(verdict));
    }
}

void run_next();

void verdict(int id, mixed result) {
    if (id != awaiting)
        return;
    awaiting = -1;
    remove_call_out("timeout");
    report(result);
    done++;
    call_out("run_next", 0);
}

void timeout(int id) {
    if (id != awaiting)
        return;
    awaiting = -1;
    report("no verdict before the time limit");
    done++;
    call_out("run_next", 0);
}

void run_next() {
    string file, fn;
    object ob;
    mixed err, result;
    if (done >= total) {
        debug_message("DONE " + passed + " passed, " + failed + " failed");
        shutdown(failed ? 1 : 0);
        return;
    }
    if (sscanf(queue[done], "%s %s", file, fn) != 2) {
        file = queue[done];
        fn = "";
    }
    current_test = file + ":" + fn;
    if (fn == "#load") {
        err = catch(ob = load_object(file));
        debug_message((ob ? "LOADED " : "LOADFAIL ") + file + (err ? " " + err : ""));
        done++;
        call_out("run_next", 0);
        return;
    }
    err = catch(ob = load_object(file));
    if (err || !ob) {
        report("does not load: " + (err ? err : "no object"));
        done++;
        call_out("run_next", 0);
        return;
    }
    err = catch(result = call_other(ob, fn, (: verdict, done :)));
    if (err) {
        report("error " + err);
    } else if (result == WAIT) {
        awaiting = done;
        call_out("timeout", TIMEOUT, done);
        return;
    } else {
        report(result);
    }
    done++;
    call_out("run_next", 0);
}
