// The value text: save_variable and restore_variable for every value type,
// round trips, the reader's number rules and its errors.
string fail;

class pair {
    int a;
    string b;
}

void eq(mixed got, mixed want) {
    if (!fail && got != want)
        fail = sprintf("got %O want %O", got, want);
}

mixed done() {
    return fail ? fail : 1;
}

int fn() { return 1; }

mixed test_written_text() {
    fail = 0;
    eq(save_variable(0), "0");
    eq(save_variable(42), "42");
    eq(save_variable(-42), "-42");
    eq(save_variable(-2147483647 - 1), "-2147483648");
    eq(save_variable(1.5), "1.500000");
    eq(save_variable(-0.25), "-0.250000");
    eq(save_variable("plain"), "\"plain\"");
    // A newline is saved as a carriage return, which keeps the text on one line. A real carriage
    // return is written unchanged, so the two cannot be told apart afterwards.
    eq(save_variable("q\"b\\n\nx\ry"), "\"q\\\"b\\\\n\rx\ry\"");
    eq(save_variable(({ })), "({})");
    // Every element is followed by a comma, the last one too, and the reader insists on it.
    eq(save_variable(({ 1, "a", ({ 2 }) })), "({1,\"a\",({2,}),})");
    eq(save_variable(([ ])), "([])");
    eq(save_variable(([ "k" : ({ 1 }) ])), "([\"k\":({1,}),])");
    eq(save_variable(new(class pair, a : 3, b : "x")), "(/3,\"x\",/)");
    eq(save_variable(this_object()), "");
    eq(save_variable((: fn :)), "");
    // Objects and function pointers have no saved form. They leave an empty place between commas,
    // so the other elements keep their positions.
    eq(save_variable(({ this_object(), (: fn :), 1 })), "({,,1,})");
    eq(save_variable(([ 1 : this_object() ])), "([1:,])");
    return done();
}

mixed test_read_values() {
    mixed v;
    fail = 0;
    eq(restore_variable("17"), 17);
    eq(restore_variable("-17"), -17);
    eq(restore_variable("1.5"), 1.5);
    eq(restore_variable("-1.5"), -1.5);
    // A decimal point or an exponent makes the value a real, even when it is a whole number.
    eq(restore_variable("2e+2"), 200.0);
    eq(restore_variable("25e-1"), 2.5);
    eq(restore_variable("1."), 1.0);
    eq(restore_variable("0.125"), 0.125);
    // The number reader wraps to 32 bits like every int.
    eq(restore_variable("4294967297"), 1);
    eq(restore_variable("2147483648"), -2147483647 - 1);
    eq(restore_variable("-2147483648"), -2147483647 - 1);
    // The number is 10^20 - 1, and its remainder modulo 2^32 is 1661992959.
    eq(restore_variable("99999999999999999999"), 1661992959);
    // Digits before a decimal point are not wrapped to 32 bits.
    eq(restore_variable("10000000000.000000"), 10000000000.0);
    eq(restore_variable("\"a\\\"b\\\\c\rd\""), "a\"b\\c\nd");
    // The reader drops a backslash and takes the next character as it is, whatever it may be.
    eq(restore_variable("\"\\x\""), "x");
    eq(restore_variable("\"\""), "");
    eq(restore_variable(""), 0);
    // Text that starts like no known value reads as 0 without an error, unlike "(x" in
    // test_read_errors.
    eq(restore_variable("abc"), 0);
    v = restore_variable("({1,,\"x\",({}),})");
    eq(sprintf("%O", v), sprintf("%O", ({ 1, 0, "x", ({ }) })));
    // Of two equal keys the later one wins, and an empty key or value is read as 0.
    v = restore_variable("([1:2,1:3,:4,\"k\":,])");
    eq(v[1], 3);
    eq(v[0], 4);
    eq(v["k"], 0);
    // The text carries no class name, so the reader builds a class from the number of members
    // alone.
    eq(sprintf("%O", restore_variable("(/1,(/\"y\",/),/)")),
       "CLASS( 2 elements\n  1,\n  CLASS( 1 element\n    \"y\"\n   )\n )");
    return done();
}

mixed test_round_trips() {
    mixed v, r;
    fail = 0;
    v = ([ "list" : ({ 1, -2, 3.25, "q\"\\\n\r", ({ ({ }) }) }),
           7 : ([ "x" : ({ }), "y" : ([ ]) ]),
           "c" : new(class pair, a : -1, b : "\"") ,
           -5 : -0.5 ]);
    r = restore_variable(save_variable(v));
    // The "\r" put in above comes back as "\n", so the expected text differs from the original
    // here.
    eq(sprintf("%O", r["list"]), sprintf("%O", ({ 1, -2, 3.25, "q\"\\\n\n", ({ ({ }) }) })));
    eq(sprintf("%O", r[7]["x"]), "({ })");
    eq(sprintf("%O", r[7]["y"]), "([ ])");
    eq(sprintf("%O", r["c"]), sprintf("%O", v["c"]));
    eq(r[-5], -0.5);
    // Two restored copies are compared, not the original: the first trip changes the carriage
    // return, and after that the text must stay the same.
    eq(save_variable(restore_variable(save_variable(v))), save_variable(r));
    return done();
}

// Gives the saved text of 1 wrapped in depth arrays: nested(2) is "({({1,}),})".
string nested(int depth) {
    string s = "1";
    for (int i = 0; i < depth; i++)
        s = sprintf("({%s,})", s);
    return s;
}

mixed test_nesting() {
    mixed a = 1;
    fail = 0;
    // 25 levels are the most that can be saved. One more raises the error, and so does an array
    // that contains itself, since it never reaches an end.
    for (int i = 0; i < 25; i++)
        a = ({ a });
    eq(save_variable(a), nested(25));
    a = ({ a });
    eq(catch(save_variable(a)), "*Mappings and/or arrays nested too deep (25) for save_object\n");
    a = ({ 0 });
    a[0] = a;
    eq(catch(save_variable(a)), "*Mappings and/or arrays nested too deep (25) for save_object\n");
    a[0] = 0;   // break the cycle, or it is never freed
    // The reader takes deeper text, up to its own limit.
    a = restore_variable(nested(100));
    // Unwraps all 100 levels. The 1 is found only if none was lost or added.
    for (int i = 0; i < 100; i++)
        a = a[0];
    eq(a, 1);
    eq(catch(restore_variable(nested(101))), "*restore_object(): Illegal array format.\n");
    return done();
}

mixed test_read_errors() {
    fail = 0;
    eq(catch(restore_variable("\"abc")), "*restore_object(): Illegal string format.\n");
    // The whole text must be used up, so anything left after a complete value is an error.
    eq(catch(restore_variable("\"abc\"x")), "*restore_object(): Illegal string format.\n");
    eq(catch(restore_variable("\"abc\\")), "*restore_object(): Illegal string format.\n");
    eq(catch(restore_variable("(x")), "*restore_object(): Illegal general format.\n");
    eq(catch(restore_variable("-")), "*restore_object(): Illegal numeric format.\n");
    eq(catch(restore_variable("-x")), "*restore_object(): Illegal numeric format.\n");
    eq(catch(restore_variable("1.x")), "*restore_object(): Illegal numeric format.\n");
    eq(catch(restore_variable("1ex")), "*restore_object(): Illegal numeric format.\n");
    eq(catch(restore_variable("12abc")), "*restore_object(): Illegal numeric format.\n");
    eq(catch(restore_variable("({1,2")), "*restore_object(): Illegal array format.\n");
    // The comma after the last element is missing.
    eq(catch(restore_variable("({1,2})")), "*restore_object(): Illegal array format.\n");
    // Inside an array, a bad opening is reported as an array error, whereas on its own it is a
    // "general" one.
    eq(catch(restore_variable("({(x,})")), "*restore_object(): Illegal array format.\n");
    eq(catch(restore_variable("({x,})")), "*restore_object(): Illegal array format.\n");
    eq(catch(restore_variable("({\"a\"x,})")), "*restore_object(): Illegal string format.\n");
    // A string that never closes inside an array is blamed on the array. Stray text after a closed
    // string, as in the case before, is blamed on the string.
    eq(catch(restore_variable("({\"a,})")), "*restore_object(): Illegal array format.\n");
    eq(catch(restore_variable("({1x,})")), "*restore_object(): Illegal numeric format.\n");
    eq(catch(restore_variable("([1,])")), "*restore_object(): Illegal mapping format.\n");
    eq(catch(restore_variable("([1:2")), "*restore_object(): Illegal mapping format.\n");
    eq(catch(restore_variable("([,1:2,])")), "*restore_object(): Illegal mapping format.\n");
    // The error names the inner mapping, where reading failed, and not the array around it.
    eq(catch(restore_variable("({([1:2,})")), "*restore_object(): Illegal mapping format.\n");
    // A class format error alone raises nothing and reads as 0.
    eq(restore_variable("(/1,"), 0);
    eq(restore_variable("(/1x/)"), 0);
    return done();
}
