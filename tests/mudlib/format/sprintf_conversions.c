// sprintf: each conversion and flag, justification, pads, precision.
string fail;

// Only the first mismatch is kept, so done reports the earliest failure. fail is global, which is
// why each test clears it first.
void eq(string got, string want) {
    if (!fail && got != want)
        fail = "got '" + got + "' want '" + want + "'";
}

mixed done() {
    return fail ? fail : 1;
}

mixed test_plain() {
    fail = 0;
    eq(sprintf(""), "");
    eq(sprintf("abc"), "abc");
    eq(sprintf("a\nb\n"), "a\nb\n");
    eq(sprintf("100%%"), "100%");
    eq(sprintf("%s", "x"), "x");
    eq(sprintf("%s-%s", "a", "b"), "a-b");
    eq(sprintf("%s", 0), "0");
    eq(sprintf("x", 1, 2, 3), "x");
    return done();
}

mixed test_integers() {
    fail = 0;
    eq(sprintf("%d", 42), "42");
    eq(sprintf("%i", -42), "-42");
    eq(sprintf("%d", -2147483647 - 1), "-2147483648");
    eq(sprintf("%5d|", 42), "   42|");
    eq(sprintf("%-5d|", 42), "42   |");
    // Left-justified padding is dropped at the end of the format or before a newline, and written
    // only when something else follows.
    eq(sprintf("%-5d", 42), "42");
    eq(sprintf("%-5d\n", 42), "42\n");
    eq(sprintf("%05d", 42), "00042");
    // The pad goes in front of the finished text "-42", so the zeros come before the sign.
    eq(sprintf("%05d", -42), "00-42");
    eq(sprintf("%+d %+d", 5, -5), "+5 -5");
    eq(sprintf("% d|% d", 5, -5), " 5|-5");
    eq(sprintf("%+ d", 5), "5");
    eq(sprintf("%.3d", 7), "007");
    eq(sprintf("%o", 8), "10");
    eq(sprintf("%x %X", 255, 255), "ff FF");
    eq(sprintf("%x", -1), "ffffffff");
    eq(sprintf("%c%c", 65, 66), "AB");
    eq(sprintf("[%c]", 0), "[]");
    // Character 0 prints nothing and takes up no width, which leaves all three columns to the
    // padding.
    eq(sprintf("[%3c]", 0), "[   ]");
    eq(sprintf("%*d|", 4, 1), "   1|");
    eq(sprintf("%-*d|", -4, 1), "1|");
    // The colon sets field size and precision together, so 1 becomes "001".
    eq(sprintf("%:3d|", 1), "001|");
    eq(sprintf("%|5d|", 1), "  1  |");
    return done();
}

mixed test_reals() {
    fail = 0;
    eq(sprintf("%f", 1.5), "1.500000");
    eq(sprintf("%.2f", 3.14159), "3.14");
    eq(sprintf("%8.2f|", -2.5), "   -2.50|");
    eq(sprintf("%+.1f", 2.0), "+2.0");
    // A precision of 0 counts as none given, and the six default decimals appear.
    eq(sprintf("%.0f", 2.0), "2.000000");
    eq(sprintf("%.*f", 1, 0.25), "0.2");
    return done();
}

mixed test_strings() {
    fail = 0;
    eq(sprintf("%6s|", "abc"), "   abc|");
    eq(sprintf("%-6s|", "abc"), "abc   |");
    // Three pad characters cannot be split evenly: the extra one goes left, or right when "-" is
    // added.
    eq(sprintf("%|6s|", "abc"), "  abc |");
    eq(sprintf("%|6s", "abc"), "  abc ");
    eq(sprintf("%|-6s|", "abc"), " abc  |");
    eq(sprintf("%-6s", "abc\n"), "abc\n");
    // The newline counts towards the width: four characters and two of padding make six.
    eq(sprintf("%-6s|", "abc\n"), "abc\n  |");
    eq(sprintf("%-6s\n", "ab\n"), "ab\n\n");
    eq(sprintf("%2s", "abcdef"), "abcdef");
    eq(sprintf("%.2s", "abcdef"), "ab");
    eq(sprintf("%5.2s|", "abcdef"), "   ab|");
    eq(sprintf("%'-='5s", ""), "-=-=-");
    eq(sprintf("%'*'8s", "ab"), "******ab");
    eq(sprintf("%'\\''4s", "x"), "'''x");
    // The pad text repeats from its start until the six free places are filled.
    eq(sprintf("%'ab'-7s|", "x"), "xababab|");
    eq(sprintf("%*s", 3, "a"), "  a");
    return done();
}

mixed test_array_mode() {
    fail = 0;
    eq(sprintf("%-5@d|", ({ 1, 2 })), "1    2    |");
    eq(sprintf("%-5@d", ({ 1, 2 })), "1    2");
    // The conversion is repeated for each element, but the literal text after it is printed once.
    eq(sprintf("%@s,", ({ "a", "b" })), "ab,");
    eq(sprintf("[%@d]", ({ })), "[]");
    eq(sprintf("%@O", ({ 1, "a" })), "1\"a\"");
    eq(sprintf("%@3s|", ({ "a", "bb" })), "  a bb|");
    return done();
}
