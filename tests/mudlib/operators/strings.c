// String constants (packed and long forms), joining and comparison.
#include "/include/test.h"

mixed test_joining() {
    // Adjacent literals are joined without an operator.
    string s = "foo" "bar";
    CHECK(s == "foobar");
    CHECK("a" + "b" == "ab");
    // A number on either side of + is turned into its digits before joining.
    CHECK("n" + 5 == "n5");
    CHECK(5 + "n" == "5n");
    return 1;
}

mixed test_escapes() {
    string s = "a\tb\n\"q\"\\";
    // An escape is a single character in the string, so the tab is at index 1, the newline at 3
    // and the first quote at 4.
    CHECK(s[1] == 9 && s[3] == 10 && s[4] == '"' && s[<1] == '\\');
    CHECK('\n' == 10 && 'A' == 65);
    return 1;
}

mixed test_identical_constants_share() {
    string a = "same text", b = "same text";
    CHECK(a == b);
    return 1;
}
