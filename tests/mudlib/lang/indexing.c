// Indexing, reverse indexing, ranges and their lvalues, with the bounds
// errors of each container.
#include "/include/test.h"

mixed v(mixed x) { return x; }
// The expression has to arrive as a function, since a plain argument would raise its error before
// catch was in place. catch gives 0 on success, which becomes "no error" and so cannot match an
// expected text.
mixed err(function f) {
    mixed e = catch(evaluate(f));
    return e ? e : "no error";
}

int sum(int *a);
// Each of these void helpers makes one failing store into a local of its own, so that err() can
// run it through a pointer. The prototypes let the tests stand above the bodies.
void local_zero_char();
void local_far_char();
void far_element();
void string_rhs_to_array();
void array_rhs_to_string();
void range_far();
void checked_array_store();

// Global targets, so that element stores are tried on globals as well as on locals.
string gs;
mixed *ga;

mixed test_string_index() {
    string s = "abc";
    // A string can be read one place past its last character, where it gives 0: index 3 and <0
    // both name that place in "abc". Index 4 and <4, which would be -1, are errors.
    CHECK(s[0] == 'a' && s[v(3)] == 0 && s[<v(1)] == 'c' && s[<v(0)] == 0);
    CHECK(err((: "abc"[v(4)] :)) == "*String index out of bounds.\n");
    CHECK(err((: "abc"[v(-1)] :)) == "*String index out of bounds.\n");
    CHECK(err((: "abc"[<v(4)] :)) == "*String index out of bounds.\n");
    CHECK(err((: "abc"[v("x")] :)) == "*String indexes must be integers.\n");
    CHECK(err((: "abc"[<v("x")] :)) == "*Indexing a string with an illegal type.\n");
    CHECK(v("\xe9")[0] == 233);
    return 1;
}

mixed test_array_index() {
    mixed *a = ({ 10, 20 });
    CHECK(a[<v(1)] == 20 && a[<v(2)] == 10);
    // Unlike strings, arrays have nothing to read past the end: <0 means index 2 here and fails.
    CHECK(err((: ({ 1, 2 })[<v(0)] :)) == "*Array index out of bounds.\n");
    CHECK(err((: ({ 1, 2 })[v(2)] :)) == "*Array index out of bounds.\n");
    CHECK(err((: ({ 1, 2 })[v(-1)] :)) == "*Array index must be positive or zero.\n");
    CHECK(err((: ({ 1, 2 })[v("x")] :)) == "*Array indexes must be integers.\n");
    CHECK(err((: ({ 1, 2 })[<v("x")] :)) == "*Indexing an array with an illegal type\n");
    CHECK(({ 1, 2, 3 })[1] == 2 && ({ 1, 2, 3 })[<1] == 3);   // folded
    return 1;
}

mixed test_other_index() {
    mapping m = ([ ({ 1 }) : 5 ]);
    // A missing key reads as 0 without an error.
    CHECK(v(([ 1 : 2 ]))[1] == 2 && v(([ 1 : 2 ]))[3] == 0);
    CHECK(err((: v(0)[1] :)) == "*Value being indexed is zero.\n");
    CHECK(err((: v(1)[1] :)) == "*Cannot index value of type 'int'.\n");
    CHECK(err((: v(([]))[<v(1)] :)) == "*Cannot index value of type 'mapping'.\n");
    CHECK(m[({ 1 })] == 0);          // arrays are keys by identity
    return 1;
}

mixed test_ranges() {
    string s = "abcdef";
    mixed *a = ({ 1, 2, 3, 4, 5 });
    // Both ends are inclusive and <n counts back from the length: in "abcdef", <3 is index 3 and
    // <2 is index 4, giving "de".
    CHECK(s[1..2] == "bc" && s[<3..<2] == "de" && s[<2..] == "ef" && s[2..] == "cdef");
    // Reading clamps ends that lie outside, -5 to the start and 99 to the last character; a start
    // beyond the end gives an empty string.
    CHECK(s[v(-5)..1] == "ab" && s[4..v(99)] == "ef" && s[3..2] == "" && s[v(9)..] == "");
    CHECK(s[0..<1] == "abcdef" && s[1..<2] == "bcde");
    CHECK(sum(a[1..2]) == 5 && sum(a[<2..]) == 9 && sum(a[3..1]) == 0);
    CHECK(err((: "abc"[v("x")..1] :)) == "*Start of range [ .. ] interval must be a number.\n");
    CHECK(err((: "abc"[0..v("x")] :)) == "*End of range [ .. ] interval must be a number.\n");
    CHECK(err((: v(1)[0..1] :)) == "*Cannot index type 'int' using [ .. ] operator.\n");
    CHECK(err((: v(1)[0..] :)) == "*Bad argument to [ .. ] range operator.\n");
    return 1;
}

int sum(int *a) {
    int n;
    foreach (int x in a) n += x;
    return n;
}

mixed test_char_lvalues() {
    string s = "hello";
    s[0] = 'j';
    s[<1] = 'y';
    CHECK(s == "jelly");
    // The character steps from 'e' to 'f', then by 2 to 'h', then back to 'g'.
    s[1]++;
    CHECK(s == "jflly");
    s[1] += 2;
    CHECK(s == "jhlly");
    s[1] -= 1;
    CHECK(s == "jglly");
    CHECK((s[0] = 'K') == 'K');
    CHECK(err((: local_zero_char() :)) == "*Strings cannot contain 0 bytes.\n");
    CHECK(err((: local_far_char() :)) == "*Index out of bounds in string index lvalue.\n");
    gs = "ab";
    gs[0] = 'x';
    CHECK(gs == "xb");
    return 1;
}

void local_zero_char() {
    string s = "abc";
    s[1] = 0;
}

void local_far_char() {
    string s = "abc";
    // Index 3 can be read as 0 in a string of three, but it cannot be assigned.
    s[3] = 'x';
}

mixed test_shared_strings_are_copied() {
    string a = "same", b = a;
    // The write gives b a string of its own; with arrays the same store would show through both
    // variables.
    b[0] = 'S';
    CHECK(a == "same" && b == "Same");
    return 1;
}

mixed test_array_lvalues() {
    mixed *a = ({ 1, 2, 3 }), *b = a;
    a[0] = 9;
    CHECK(b[0] == 9);                // arrays are shared, not copied
    a[<1] += 10;
    CHECK(a[2] == 13);
    ga = ({ ({ 1, 2 }), ({ 3 }) });
    ga[0][1] = 7;
    ga[1][0]++;
    CHECK(ga[0][1] == 7 && ga[1][0] == 4);
    // The message for a store lacks the full stop that the one for reading has.
    CHECK(err((: far_element() :)) == "*Array index out of bounds\n");
    return 1;
}

void far_element() {
    mixed *a = ({ 1 });
    a[1] = 2;
}

mixed test_mapping_lvalues() {
    mapping m = ([]);
    // A missing key used as an lvalue starts from 0, so += 5 leaves 5 and ++ leaves 1.
    m["a"] += 5;
    m["b"]++;
    m["c"] = ([]);
    m["c"]["d"] = 1;
    CHECK(m["a"] == 5 && m["b"] == 1 && m["c"]["d"] == 1);
    return 1;
}

mixed test_range_lvalues() {
    string s = "abcdef";
    mixed *a = ({ 1, 2, 3, 4 });
    // The new text may differ in length from the range: three characters replace two and the
    // string grows to seven.
    s[1..2] = "XYZ";
    CHECK(s == "aXYZdef");
    s[1..3] = "bc";
    CHECK(s == "abcdef");
    s[0..1] = "AB";                  // same length: in place
    CHECK(s == "ABcdef");
    s[<2..<1] = "";
    CHECK(s == "ABcd");
    // The string has four characters here, so the range starts just past the end and the store
    // appends.
    s[4..] = "++";
    CHECK(s == "ABcd++");
    // Two elements give way to one, leaving ({ 1, 0, 4 }) with sum 5. The next store turns the 1
    // into two 7s: ({ 7, 7, 0, 4 }), sum 18.
    a[1..2] = ({ 0 });
    CHECK(sum(a) == 5 && a[1] == 0 && a[2] == 4);
    a[0..0] = ({ 7, 7 });
    CHECK(sum(a) == 18);
    CHECK(err((: string_rhs_to_array() :)) == "*Illegal rhs to array range lvalue\n");
    CHECK(err((: array_rhs_to_string() :)) == "*Illegal rhs to string range lvalue.\n");
    CHECK(err((: checked_array_store() :)) == "*Trying to put string in array\n");
    CHECK(err((: range_far() :)) == "*The 2nd index to range lvalue must be >= -1 and < sizeof(indexed value)\n");
    return 1;
}

void string_rhs_to_array() {
    // Declared mixed so that the mismatch is found at run time, not by the compiler.
    mixed a = ({ 1, 2 });
    a[0..0] = "x";
}

void array_rhs_to_string() {
    mixed s = "ab";
    s[0..0] = ({});
}

void checked_array_store() {
    mixed *a = ({ 1, 2 });
    a = v("x");        // a run-time check guards the declared type
}

void range_far() {
    string s = "ab";
    // Range stores do not clamp as range reads do: an end of 5 in a string of two is an error.
    s[0..5] = "x";
}
