// sprintf: column mode (=) and table mode (#).
string fail;

void eq(string got, string want) {
    if (!fail && got != want)
        fail = "got '" + got + "' want '" + want + "'";
}

mixed done() {
    return fail ? fail : 1;
}

mixed test_column_wraps_at_spaces() {
    fail = 0;
    // Literal text after a column belongs to its first line, so that line is padded to 10 before
    // the bar. The remaining lines follow below, without padding at their ends.
    eq(sprintf("%-=10s|", "the quick brown fox jumps"), "the quick |\nbrown fox\njumps");
    eq(sprintf("%-=10s\n", "the quick brown fox jumps"), "the quick\nbrown fox\njumps\n");
    // A word longer than the width is cut at the width.
    eq(sprintf("%-=4s", "abcdefghij"), "abcd\nefgh\nij");
    // A newline in the text ends a line; indentation after it is kept.
    eq(sprintf("%-=10s", "ab\n  cd"), "ab\n  cd");
    eq(sprintf("%-=10s", "ab\n"), "ab\n");
    eq(sprintf("%=6s", "ab cd ef"), " ab cd\n    ef");
    // Here the precision is the wrapping width: "aa bb" needs 5 characters and only 4 are allowed.
    eq(sprintf("%-=8.4s", "aa bb cc"), "aa\nbb\ncc");
    return done();
}

mixed test_columns_side_by_side() {
    fail = 0;
    eq(sprintf("%-=5s %-=5s", "aa bb cc", "1 2 3 4"), "aa bb 1 2 3\ncc    4");
    // Later lines of a column are indented to where the column began, here two places in.
    eq(sprintf("> %-=3s <\n", "a b c"), "> a b <\n  c\n");
    eq(sprintf("%-=3s|%-=3s|\n", "a b c", "x"), "a b|x  |\nc\n");
    eq(sprintf("%-=2s|%-=2s|", "a b c", "x y"), "a |x |\nb  y\nc");
    return done();
}

mixed test_column_with_pad_and_array() {
    fail = 0;
    eq(sprintf("%'.'-=6s", "ab cd ef"), "ab cd\nef");
    eq(sprintf("%'.'-=6s|", "ab cd ef"), "ab cd.|\nef");
    // Each array element becomes a column of its own, three wide and side by side.
    eq(sprintf("%-=3@s", ({ "a b c", "d" })), "a bd\nc");
    return done();
}

mixed test_table() {
    fail = 0;
    // Items run down the columns. Five items in two rows need three columns, each 20 / 3 = 6 wide.
    eq(sprintf("%-#20s", "a\nbb\nccc\nd\ne"), "a     ccc   e\nbb    d     ");
    eq(sprintf("%-#20s\n", "a\nbb\nccc\nd\ne"), "a     ccc   e\nbb    d     \n");
    // The precision fixes the number of columns: two, each 10 / 2 = 5 wide.
    eq(sprintf("%-#10.2s", "a\nb\nc"), "a    c\nb    ");
    eq(sprintf("%#6.3s", "a\nb"), " a b");
    eq(sprintf("%'.'-#8.2s", "a\nb\nc"), "a...c...\nb.......");
    eq(sprintf("%-#16s", "one\ntwo\nthree\n"), "one     three\ntwo     ");
    // The final newline adds no empty item. At width 12 the three words no longer fit two to a
    // row, as they do at 16.
    eq(sprintf("%-#12s", "one\ntwo\nthree\n"), "one\ntwo\nthree");
    eq(sprintf("%-#5s", "abcdefgh"), "abcde");
    eq(sprintf("[%-#6s]", ""), "[]");
    return done();
}

mixed test_table_beside_column() {
    fail = 0;
    eq(sprintf("%-=4s%-#8.2s", "xx yy", "1\n2\n3"), "xx  1   3\nyy  2   ");
    return done();
}
