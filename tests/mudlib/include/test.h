// test.h - helpers for the LPC tests of the test world.
//
// A test function answers 1 when it passes, or a string saying what went
// wrong.  A test that must wait for the backend (call_outs, heart beats,
// resets) answers WAIT and later calls the function it was given with
// its verdict: evaluate(done, 1) or evaluate(done, "reason").

#define WAIT -1

// Answer from the enclosing test when the condition does not hold.
#define CHECK(c) if (!(c)) return "check failed: " + #c
// Answer when got differs from want, showing both.
#define CHECK_EQ(got, want) { mixed _g = (got), _w = (want); \
    if (_g != _w) return #got + ": got " + show(_g) + ", wanted " + show(_w); }

// A printable form of numbers, strings, objects and arrays of them.
string show_elements(mixed *a);

string show(mixed v) {
    string s;
    if (!catch(s = file_name(v)))
        return "OBJ(" + s + ")";
    if (!catch(s = "" + v))
        return s;
    if (!catch(s = show_elements(v)))
        return s;
    return "<value>";
}

string show_elements(mixed *a) {
    string s = "({ ";
    foreach (mixed x in a)
        s += show(x) + ", ";
    return s + "})";
}

// The number of elements of an array.
int count(mixed *a) {
    int n;
    foreach (mixed x in a)
        n++;
    return n;
}

// The array's elements shown and joined: the order is part of the text.
string listing(mixed *a) {
    string s = "";
    foreach (mixed x in a)
        s += (s == "" ? "" : ",") + show(x);
    return s;
}
