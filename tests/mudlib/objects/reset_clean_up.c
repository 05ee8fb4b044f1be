// reset() and clean_up() from the backend's scan.
#include "/include/test.h"
#define LOG "/objects/lib/log"

// Kept from the start of the test, because the result is only known in a later call_out and has to
// be handed over through it.
function done;
object used, untouched, c0, c1, c2;
int waited;
string *explode_all(string text);

// Whole entries are compared, so a name that merely begins with the wanted text does not count.
int occurrences(string text, string what) {
    int n;
    foreach (string part in explode_all(text))
        if (part == what)
            n++;
    return n;
}

// The log's entries (it joins them with commas).
string *explode_all(string text) {
    string *out = ({ });
    string first, rest;
    while (sscanf(text, "%s,%s", first, rest) == 2) {
        out += ({ first });
        text = rest;
    }
    if (text != "")
        out += ({ text });
    return out;
}

// Runs every 30 seconds and keeps waiting until 1000 have passed, which is the 34th run, at 1020.
// Touching the used object in each earlier run keeps it from becoming idle, so it should be reset
// but not offered a clean_up. The first rule found broken is the one reported.
void check() {
    string log = LOG->query();
    waited += 30;
    // three scans are at most 900 seconds apart
    if (waited < 1000) {
        used->touch();
        call_out("check", 30);
        return;
    }
    if (occurrences(log, "reset:used") < 1)
        evaluate(done, "used object never reset: " + log);
    else if (occurrences(log, "reset:untouched") != 0)
        evaluate(done, "untouched object was reset: " + log);
    else if (occurrences(log, "cu:c0:0") != 1)
        evaluate(done, "clean_up answering 0 asked other than once: " + log);
    else if (occurrences(log, "cu:c1:0") < 2)
        evaluate(done, "clean_up answering 1 not asked again: " + log);
    else if (c2 || occurrences(log, "cu:c2:0") != 1)
        evaluate(done, "self-destructing clean_up: " + log);
    else if (occurrences(log, "cu:untouched:0") < 2)
        evaluate(done, "idle untouched object not offered clean_up: " + log);
    else if (occurrences(log, "cu:used:0") != 0)
        evaluate(done, "an object in use was cleaned up: " + log);
    else
        evaluate(done, 1);
}

object make(string name, int mode) {
    object ob = clone_object("/objects/lib/resetter");
    ob->set_name(name);
    ob->set_mode(mode);
    return ob;
}

mixed test_reset_and_clean_up_rules(function d) {
    done = d;
    LOG->clear();
    used = make("used", 1);
    // Cloned directly and not through make(), whose calls would count as use and so make the
    // object due for a reset.
    untouched = clone_object("/objects/lib/untouched");
    c0 = make("c0", 0);
    c1 = make("c1", 1);
    c2 = make("c2", 2);
    call_out("check", 30);
    return WAIT;
}
