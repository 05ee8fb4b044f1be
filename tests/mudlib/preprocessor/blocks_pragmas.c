// Text and array blocks (terminator rules, quotes and backslashes, text
// behind the terminator) and the pragmas.
#pragma warnings
// expect-warning: /preprocessor/blocks_pragmas.c line 8: Warning: Unknown #pragma, ignored.
// expect-warning: /preprocessor/blocks_pragmas.c line 9: Warning: careful here
// expect-no-message: syntax error
#include "/include/test.h"
#pragma no_such_pragma
#warn careful here
#breakpoint
#echo echoed to the debug output

string text = @END
a "quoted" line
back\slash and @ sign
ENDX is not the end
END;

string same_line = @TAG first line
TAG + "!";

string *lines = @@LINES
one
"two"
 three
LINES;

string *empty = @@E
E;

#pragma no_strict_types
untyped(x) { return x + 1; }
#pragma strict_types

mixed test_text_block() {
    CHECK(text == "a \"quoted\" line\nback\\slash and @ sign\nENDX is not the end\n");
    CHECK(same_line == "first line\n!");
    return 1;
}

mixed test_array_block() {
    int n;
    foreach (string s in lines) n++;
    CHECK(n == 3 && lines[0] == "one" && lines[1] == "\"two\"" && lines[2] == " three");
    n = 0;
    foreach (string s in empty) n++;
    CHECK(n == 0);
    return 1;
}

mixed test_untyped_function() {
    CHECK((int)untyped(1) == 2);   // its type is unknown: a cast is needed
    return 1;
}
