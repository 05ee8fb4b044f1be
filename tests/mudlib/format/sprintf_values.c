// sprintf: the %O printed form of every value type, nesting and the
// formatting errors.
string fail;

class pair {
    int a;
    string b;
}

class one {
    int a;
}

void eq(string got, string want) {
    if (!fail && got != want)
        fail = "got '" + got + "' want '" + want + "'";
}

mixed done() {
    return fail ? fail : 1;
}

int local_fn() { return 1; }

mixed test_printed_forms() {
    fail = 0;
    eq(sprintf("%O", 5), "5");
    eq(sprintf("%O", -7), "-7");
    eq(sprintf("%O", 1.5), "1.500000");
    // Strings are quoted but not escaped, so this form cannot be read back without ambiguity.
    eq(sprintf("%O", "a\"b\n"), "\"a\"b\n\"");
    eq(sprintf("%O", ({ })), "({ })");
    eq(sprintf("%O", ({ 1, "a" })), "({ /* sizeof() == 2 */\n  1,\n  \"a\"\n})");
    eq(sprintf("%O", ([ ])), "([ ])");
    eq(sprintf("%O", ([ "k" : 1 ])), "([ /* sizeof() == 1 */\n  \"k\" : 1,\n])");
    // A mapping ends every pair with a comma, while an array puts commas only between elements.
    eq(sprintf("%O", ([ "k" : ({ 2 }) ])),
       "([ /* sizeof() == 1 */\n  \"k\" : ({ /* sizeof() == 1 */\n      2\n    }),\n])");
    eq(sprintf("%O", new(class pair, a : 1, b : "x")), "CLASS( 2 elements\n  1,\n  \"x\"\n )");
    // A member that was not set prints as 0.
    eq(sprintf("%O", new(class one)), "CLASS( 1 element\n  0\n )");
    eq(sprintf("%O", this_object()), "/format/sprintf_values");
    eq(sprintf("%O", (: local_fn :)), "(: local_fn :)");
    return done();
}

mixed test_printed_form_with_modifiers() {
    fail = 0;
    // Width and precision apply to the whole printed text, quotes and brackets included.
    eq(sprintf("%5O|", 1), "    1|");
    eq(sprintf("%-5O|", "a"), "\"a\"  |");
    eq(sprintf("%.2O", ({ 1 })), "({");
    eq(sprintf("%@O", ({ ({ }), 2 })), "({ })2");
    return done();
}

// The printed form of eleven arrays nested in each other: the element of
// the innermost one would be indented by 22 and prints as "...".
string eleven_levels() {
    // Builds the expected text from the outside in. An empty string in a field of 2 * i gives the
    // indentation, so the opening lines are indented by 0 to 20 and the closing ones by 20 back to
    // 0.
    string s = "";
    for (int i = 0; i < 11; i++)
        s = sprintf("%s%*s({ /* sizeof() == 1 */\n", s, 2 * i, "");
    s = sprintf("%s...", s);
    for (int i = 10; i >= 0; i--)
        s = sprintf("%s\n%*s})", s, 2 * i, "");
    return s;
}

mixed test_nesting_depth_and_recursion() {
    mixed a = 1;
    fail = 0;
    for (int i = 0; i < 11; i++)
        a = ({ a });
    eq(sprintf("%O", a), eleven_levels());
    // An array that contains itself has no innermost level. The depth limit alone ends the
    // printing, so the text is the same as for the eleven real levels.
    a = ({ 0 });
    a[0] = a;
    eq(sprintf("%O", a), eleven_levels());
    a[0] = 0;   // break the cycle, or it is never freed
    return done();
}

mixed test_errors() {
    fail = 0;
    // The argument number counts from 0: the first %d took argument 0, and the second finds no
    // argument 1.
    eq(catch(sprintf("%d %d", 1)), "*(s)printf(): More arguments specified than passed. (arg: 1)\n");
    eq(catch(sprintf("%")), "*(s)printf(): More arguments specified than passed. (arg: 0)\n");
    // An argument is fetched before the conversion is examined. That is why a lone "%" complains
    // about missing arguments when there are none, and about the format when there is one.
    eq(catch(sprintf("%", 1)), "*(s)printf(): Error in format string. (arg: 0)\n");
    eq(catch(sprintf("%q", 1)), "*(s)printf(): Error in format string. (arg: 0)\n");
    // The star uses up the only argument as the field size, leaving none for the value.
    eq(catch(sprintf("%*d", 1)), "*(s)printf(): More arguments specified than passed. (arg: 1)\n");
    eq(catch(sprintf("%*d", "x", 1)), "*(s)printf(): Incorrect argument type to *. (arg: 0)\n");
    eq(catch(sprintf("%.d", 1)), "*(s)printf(): Expected precision not found. (arg: 0)\n");
    eq(catch(sprintf("%:d", 1)), "*(s)printf(): Expected precision not found. (arg: 0)\n");
    eq(catch(sprintf("%s %s", "a", 1)), "*(s)printf(): Incorrect argument to type %s. (arg: 1)\n");
    eq(catch(sprintf("%=s", "a")), "*(s)printf(): Column/table mode requires a field size. (arg: 0)\n");
    eq(catch(sprintf("%#s", "a")), "*(s)printf(): Column/table mode requires a field size. (arg: 0)\n");
    eq(catch(sprintf("%'ab", "x")), "*(s)printf(): Unexpected end of format string. (arg: 0)\n");
    eq(catch(sprintf("%''s", "x")), "*(s)printf(): Null pad string specified. (arg: 0)\n");
    eq(catch(sprintf("%@d", 1)), "*(s)printf(): Array expected. (arg: 0)\n");
    eq(catch(sprintf("%70000s", "")), "*(s)printf(): BUFF_SIZE overflowed... (arg: 0)\n");
    // Type errors of the numeric conversions have their own wording, with an "ERROR:" prefix and
    // no argument number. %i is reported as %d.
    eq(catch(sprintf("%d", "x")), "*ERROR: (s)printf(): Incorrect argument type to %d.\n");
    eq(catch(sprintf("%i", 1.0)), "*ERROR: (s)printf(): Incorrect argument type to %d.\n");
    eq(catch(sprintf("%f", 1)), "*ERROR: (s)printf(): Incorrect argument type to %f.\n");
    eq(catch(sprintf("%x", ({ }))), "*ERROR: (s)printf(): Incorrect argument type to %x.\n");
    eq(catch(sprintf("%@d", ({ 1, "a" }))), "*ERROR: (s)printf(): Incorrect argument type to %d.\n");
    // Errors while columns and tables are pending release them too.
    eq(catch(sprintf("%-=5s%d", "a b c d", "x")), "*ERROR: (s)printf(): Incorrect argument type to %d.\n");
    // The table still has rows waiting to be written when %s rejects the number.
    eq(catch(sprintf("%'x'-#10s%s\n", "a\nb\nc", 1)), "*(s)printf(): Incorrect argument to type %s. (arg: 1)\n");
    // The first line takes 2 + 65530 = 65532 characters and fits within 65535. The limit is passed
    // only when the waiting lines of the column are added.
    eq(catch(sprintf("%-=2s%'x'65530s", "a b c d e f", "")), "*(s)printf(): BUFF_SIZE overflowed... (arg: 1)\n");
    // The limit holds for output of any origin.
    eq(catch(sprintf("%-65535s%s", "", "x")), "*(s)printf(): BUFF_SIZE overflowed... (arg: 1)\n");
    if (sprintf("%-65535s", "")[65534] != ' ')
        return "a text of 65535 bytes is refused";
    return done();
}

mixed test_printf_without_command_giver() {
    // No command giver: nothing is formatted, the arguments are not examined.
    printf("%d %d");
    // Getting here is the check: had the format been processed, the missing arguments would have
    // raised an error.
    return 1;
}
