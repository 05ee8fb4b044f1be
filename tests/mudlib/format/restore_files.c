// restore_object on save files written by hand: every value type, comment
// and malformed lines, carriage returns, nosave variables, the keep flag,
// lost variables, each format error and damaged files.
class pair {
    int a;
    string b;
}

int num, neg;
float real;
string str;
mixed arr, map, obj;
class pair cls;
static int quiet;
mixed untouched;
// Static, so a restore without the keep flag does not clear it while restore_lost_variable is
// still adding entries.
static mixed *lost_calls;

string fail;

void eq(mixed got, mixed want) {
    if (!fail && got != want)
        fail = sprintf("got %O want %O", got, want);
}

mixed done() {
    return fail ? fail : 1;
}

// Called by restore_object for a line whose name matches no saved variable. The value comes first
// in the arguments, but each entry is stored as name, then value.
void restore_lost_variable(mixed value, string name) {
    lost_calls += ({ ({ name, value }) });
}

// untouched gets a non-zero value so that a cleared variable can be told from a kept one.
void reset_all() {
    num = neg = 0;
    real = 0.0;
    str = 0;
    arr = map = obj = cls = 0;
    quiet = 0;
    untouched = "kept";
    lost_calls = ({ });
    fail = 0;
}

mixed test_hand_written_file() {
    reset_all();
    // The file has a line giving quiet the value 9. The 1 must survive, and the 9 must turn up in
    // lost_calls instead.
    quiet = 1;
    num = 5;
    eq(restore_object("format/data/hand"), 1);
    eq(num, 42);
    eq(neg, -7);
    eq(real, 200.0);
    eq(str, "line one\nline \"two\" back\\slash");
    // Arrays compare by identity, so two built separately are never equal. Their printed forms are
    // compared instead.
    eq(sprintf("%O", arr), sprintf("%O", ({ 1, "a", 0, ({ }) })));
    eq(sprintf("%O", map["k"]), sprintf("%O", ({ 1, 2 })));
    eq(map[7], 1.5);
    eq(map[0], 3);
    eq(cls->a, 5);
    eq(cls->b, "m");
    eq(obj, 0);
    // Without the keep flag every saved variable missing from the file is 0.
    eq(untouched, 0);
    // nosave variables are neither cleared nor read: their line is lost.
    eq(quiet, 1);
    eq(sprintf("%O", lost_calls), sprintf("%O", ({ ({ "lost", ({ "gone" }) }), ({ "quiet", 9 }) })));
    return done();
}

mixed test_keep_flag() {
    reset_all();
    neg = 11;
    eq(restore_object("format/data/crlf.o", 1), 1);
    eq(num, 5);
    eq(str, "crlf");
    eq(neg, 11);
    eq(untouched, "kept");
    return done();
}

mixed test_names_and_odd_lines() {
    reset_all();
    eq(restore_object("format/data/no_final_newline.c"), 1);
    eq(num, 8);
    eq(str, "no end of line");
    reset_all();
    eq(restore_object("format/data/long_name"), 1);
    eq(num, 6);
    eq(sprintf("%O", lost_calls), sprintf("%O", ({ ({ "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv", 2 }) })));
    return done();
}

mixed test_missing_and_empty_files() {
    reset_all();
    num = 3;
    eq(restore_object("format/data/no_such_file"), 0);
    eq(restore_object("format/data/empty"), 0);
    // A restore that answers 0 clears nothing, even without the keep flag.
    eq(num, 3);
    eq(catch(restore_object("../outside")), "*Denied read permission in restore_object().\n");
    return done();
}

mixed test_format_errors() {
    string *kinds = ({ "numeric", "array", "string", "general", "class" });
    string *vars = ({ "num", "arr", "str", "num", "cls" });
    reset_all();
    // kinds[i] picks both the data file and the word in the message, and vars[i] the variable
    // named there. With i = 1, bad_array must fail while restoring arr.
    for (int i = 0; i < 5; i++) {
        neg = 0;
        num = 0;
        eq(catch(restore_object("format/data/bad_" + kinds[i])),
           "*restore_object(): Illegal " + kinds[i] + " format while restoring " + vars[i] + ".\n");
        // Lines before the error stay restored; the rest is not read.
        eq(neg, 4);
        eq(num, 0);
    }
    reset_all();
    eq(catch(restore_object("format/data/bad_mapping")),
       "*restore_object(): Illegal mapping format while restoring map.\n");
    eq(num, 1);
    eq(str, "fine");
    eq(neg, 0);
    return done();
}

mixed test_damaged_files() {
    mixed e;
    reset_all();
    eq(catch(restore_object("format/data/truncated")),
       "*restore_object(): Illegal mapping format while restoring map.\n");
    eq(num, 1);
    reset_all();
    e = catch(restore_object("format/data/binary"));
    // Damaged bytes may be read without any error, but an error must come from restore_object. Its
    // prefix is 17 characters long, hence the range 0..16.
    if (e && e[0..16] != "*restore_object()")
        return "binary file: " + e;
    return done();
}
