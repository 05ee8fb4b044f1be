// master.c - the master object of the benchmark world.
//
// Each -f flag names one program run: "NAME N REPS [HELPER]".  After
// start-up the master runs them, one timed run per backend turn (each
// turn has a fresh evaluation budget), and writes one line per program
// to the debug log:
//   "BENCH NAME ok MICROSECONDS RESULT"   the best of REPS runs
//   "BENCH NAME skip REASON"              an efun the program needs is missing
//   "BENCH NAME FAIL REASON"
// then "BENCH DONE" and shuts the driver down.  The flag "memory KIND
// COUNT" instead makes COUNT items of one kind through /lang/memory and
// stays up at least a second more, so that the peak resident size can be read
// from outside.

string *queue = ({ });
int queued, current, rep, best;
mixed result;

string get_root_uid() { return "Root"; }

string get_bb_uid() { return "Backbone"; }

string creator_file(string file) { return "Root"; }

mixed valid_read(string path, mixed caller, string fun) { return 1; }

mixed valid_write(string path, mixed caller, string fun) { return 1; }

// An error outside catch() ends the run: nothing would queue the next
// program otherwise.
void error_handler(mapping err, int caught) {
    if (caught)
        return;
    debug_message("BENCH ERROR " + err["error"]);
    debug_message("BENCH DONE");
    shutdown(1);
}

void log_error(string file, string message) { debug_message("LOG " + message); }

void flag(string arg) {
    queue += ({ arg });
    queued++;
}

void run_next();

string *epilog(int eflag) {
    call_out("run_next", 0);
    return ({ });
}

static void finish(string line) {
    debug_message("BENCH " + line);
    current++;
    rep = 0;
    call_out("run_next", 0);
}

void run_next() {
    string name, helper_name, err, what, rest;
    int n, reps, usecs;
    object ob, helper;
    mixed r;
    if (current >= queued) {
        debug_message("BENCH DONE");
        shutdown(0);
        return;
    }
    if (sscanf(queue[current], "memory %s %d", name, n) == 2) {
        err = catch(r = "/lang/memory"->make(name, n));
        debug_message("BENCH memory " + name + " " + (err ? "FAIL " + err : "ok " + r));
        current++;
        call_out("run_next", 2);
        return;
    }
    if (sscanf(queue[current], "%s %d %d %s", name, n, reps, helper_name) != 4) {
        helper_name = 0;
        if (sscanf(queue[current], "%s %d %d", name, n, reps) != 3) {
            finish(queue[current] + " FAIL bad flag");
            return;
        }
    }
    err = catch(ob = load_object("/lang/" + name));
    if (err || !ob) {
        finish(name + " FAIL does not load: " + (err ? err : "no object"));
        return;
    }
    if (helper_name) {
        err = catch(helper = load_object("/lang/" + helper_name));
        if (err || !helper) {
            finish(name + " FAIL helper does not load: " + (err ? err : "no object"));
            return;
        }
    }
    err = catch(usecs = time_expression { r = ob->run(n, helper); });
    if (err) {
        if (sscanf(err, "%s is not built yet%s", what, rest) == 2)
            finish(name + " skip " + err);
        else
            finish(name + " FAIL error " + err);
        return;
    }
    if (!rep || usecs < best) {
        best = usecs;
        result = r;
    }
    if (++rep < reps) {
        call_out("run_next", 0);
        return;
    }
    finish(name + " ok " + best + " " + result);
}
