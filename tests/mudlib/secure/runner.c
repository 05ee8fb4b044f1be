// runner.c - runs the tests of one file, in the order of the -f flags
// ("FILE FUNCTION"); each test is called with a verdict function.  A test
// answers 1 (passed), a string (failed, the reason) or WAIT, after which
// it calls the verdict function with 1 or a reason.  Results go to the
// debug log as "PASS ..." and "FAIL ..." lines; "DONE" ends the run.

#define WAIT -1
#define TIMEOUT 2000

string *queue = ({ });
int total, done, passed, failed;
int awaiting = -1;
string current_test;

void add(string arg) {
    queue += ({ arg });
    total++;
}

void start() {
    call_out("run_next", 0);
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

// The text on one line: newlines written as "\\n".
static string one_line(string s) {
    string out = "";
    foreach (int c in s)
        out += c == '\n' ? "\\n" : sprintf("%c", c);
    return out;
}

// Runs one second after a test started unless the test came back: an
// error ended it (and the call_out that ran it).  The error the master
// saw last is reported, and the run goes on.
void escaped(int id) {
    mixed *errs = master()->query_errors();
    string text = "(no error recorded)";
    if (id != done)
        return;
    foreach (mapping e in errs)
        text = e["error"];
    failed++;
    debug_message("ESCAPED " + current_test + ": " + one_line(text));
    awaiting = -1;
    done++;
    call_out("run_next", 0);
}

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
    // The test runs outside any catch, as code the driver calls: an error
    // ends this call_out, and escaped() reports it a second later.
    call_out("escaped", 1, done);
    result = call_other(ob, fn, (: verdict, done :));
    remove_call_out("escaped");
    if (result == WAIT) {
        awaiting = done;
        call_out("timeout", TIMEOUT, done);
        return;
    } else {
        report(result);
    }
    done++;
    call_out("run_next", 0);
}
