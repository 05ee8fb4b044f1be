// Loaded by the restart test: prints "VALUE name value" for each program
// it names, loading it (and what it inherits) the way the driver does.
string *names = ({ "child", "thing", "switcher", "refused", "parent" });

int test_show() {
    foreach (string n in names) {
        object ob = load_object("/binaries/lib/" + n);
        debug_message("VALUE " + n + " " + ob->value());
    }
    return 1;
}

// A program with a string too long for a binary: its load fails with the
// error, and the compiler is ready for the next file at once.
int test_too_long() {
    mixed err = catch(load_object("/binaries/lib/bigstr"));
    debug_message("ERROR " + err);
    debug_message("VALUE thing " + load_object("/binaries/lib/thing")->value());
    return 1;
}
