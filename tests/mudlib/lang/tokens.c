// Tokens: numbers next to ranges, reals, character constants with every
// escape, strings at the length limit, array open with a blank inside,
// and asm, which ends the program text.
#include "/include/test.h"

mixed test_numbers_and_ranges() {
    int *a = ({ 0, 1, 2, 3, 4, 5, 6 });
    int n;
    foreach (int x in a[1..5]) n += x;
    CHECK(n == 15);
    CHECK(1.5 == 3 / 2.0);
    return 1;
}

mixed test_character_constants() {
    CHECK('\n' == 10 && '\t' == 9 && '\r' == 13 && '\b' == 8 && '\a' == 7 && '\e' == 27);
    CHECK('\\' == 92 && '\'' == 39 && '\"' == 34);
    CHECK('\101' == 65 && '\x41' == 65 && '\x7e' == 126);
    CHECK('é' == -23);            // a Latin-1 byte is a signed 8-bit value
    return 1;
}

mixed test_string_escapes() {
    string s = "\101\x42\t\e";
    CHECK(s[0] == 'A' && s[1] == 'B' && s[2] == 9 && s[3] == 27);
    s = "one \
two";
    CHECK(s == "one two");
    return 1;
}

mixed test_longest_string() {
    string s = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    int n;
    foreach (int c in s) n++;
    CHECK(n == 1023);
    return 1;
}

mixed test_array_open_with_blank() {
    mixed *a = ( { 1, 2 } );
    mapping m = ( [ 1 : 2 ] );
    CHECK(a[1] == 2 && m[1] == 2);
    return 1;
}

mixed test_before_asm() {
    return 1;
}

asm
this text is never compiled: ( { ; "
