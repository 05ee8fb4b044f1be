// Assignment operators on every target type, their results, and the
// errors of refused combinations.
#include "/include/test.h"

// The tests apply assignment operators to locals and check the stored value, in places also the
// value of the expression itself. Refused combinations go through err(), which evaluates a
// functional and returns the text it raised, or "no error", so that whole messages are compared.
// v() passes a value through as mixed, which keeps its real type from the compiler and leaves the
// check to run time.
mixed v(mixed x) { return x; }
mixed err(function f) {
    mixed e = catch(evaluate(f));
    return e ? e : "no error";
}

// A global because a functional cannot assign to the locals around it. Each functional sets it
// first, so nothing carries over from the one before.
mixed g;

mixed test_plus_eq() {
    mixed x = 5, s = "a", a = ({ 1 }), m = ([ 1 : 1 ]), m2, f = 1.5;
    int i = 3;
    x += 2;        CHECK(x == 7);
    i += v(2.5);   CHECK(i == 5);           // stays a number
    s += "b";      CHECK(s == "ab");
    s += 3;        CHECK(s == "ab3");
    s += 0.5;      CHECK(s == "ab30.500000");
    s = "o:";
    s += this_object();
    CHECK(s == "o:/lang/assign_ops");
    a += ({ 2 });  CHECK(a[1] == 2);
    m2 = m;
    m += ([ 2 : 2 ]);
    CHECK(m2[2] == 2);                      // absorbed into the same mapping
    f += 1;        CHECK(f == 2.5);
    CHECK((x += 1) == 8);
    return 1;
}

mixed test_plus_eq_errors() {
    CHECK(err((: g = 1, g += v("s") :)) == "*Left hand side of += is a number (or zero); right side is not a number.\n");
    CHECK(err((: g = "s", g += v(({})) :)) ==
          "*Bad argument 2 to +=\nExpected: int or string or object or float Got: ({ }).\n");
    CHECK(err((: g = ({}), g += v(1) :)) == "*Bad argument 2 to +=\nExpected: array Got: 1.\n");
    CHECK(err((: g = this_object(), g += v(1) :)) == "*Bad Argument 1 to +=()\n");
    return 1;
}

mixed test_other_assignment_operators() {
    mixed x = 20, a = ({ 1, 2, 3 }), m = ([ "a" : 1 ]), f = 2.0;
    int i = 7;
    x -= 5;  CHECK(x == 15);
    a -= ({ 2 });
    CHECK(a[1] == 3);
    CHECK((i -= v(0.5)) == 6.0 && i == 6);  // truncated; the value as a real
    x *= 2;  CHECK(x == 30);
    // Composes the mappings: a value on the left is looked up as a key on the right, so "a" goes
    // from 1 to "one".
    m *= ([ 1 : "one" ]);
    CHECK(m["a"] == "one");
    f *= 2;  CHECK(f == 4.0);
    x /= 4;  CHECK(x == 7);
    f /= 2;  CHECK(f == 2.0);
    x %= 4;  CHECK(x == 3);
    x &= 6;  CHECK(x == 2);
    x |= 5;  CHECK(x == 7);
    x ^= 1;  CHECK(x == 6);
    // The count acts modulo 32: 33 shifts by 1, taking 6 to 12.
    x <<= 33; CHECK(x == 12);
    x >>= 2; CHECK(x == 3);
    a = ({ 1, 2, 3 });
    // The result keeps the left side's order, 1 then 3, though the right side lists 3 first.
    a &= ({ 3, 1 });
    CHECK(a[0] == 1 && a[1] == 3);
    a |= ({ 4 });
    CHECK(a[2] == 4);
    return 1;
}

mixed test_assignment_operator_errors() {
    // The two letters after the 0 tell the operand types, left then right: n for an integer, r for
    // a real.
    CHECK(err((: g = 1, g /= v(0) :)) == "*Division by 0nn\n");
    CHECK(err((: g = 1.0, g /= v(0.0) :)) == "*Division by 0rr\n");
    CHECK(err((: g = 1.0, g /= v(0) :)) == "*Division by 0rn\n");
    CHECK(err((: g = 1, g /= v(0.0) :)) == "*Division by 0nr\n");
    CHECK(err((: g = 1, g %= v(0) :)) == "*Modulo by 0\n");
    CHECK(err((: g = "s", g -= v(1) :)) == "*Bad left type to -=\n");
    CHECK(err((: g = 1, g -= v("s") :)) == "*Bad right type to -=\n");
    CHECK(err((: g = 1, g -= v(({})) :)) == "*Arguments to -= do not match in type.\n");
    CHECK(err((: g = "s", g *= v(1) :)) == "*Bad left type to *=\n");
    CHECK(err((: g = 1, g *= v("s") :)) == "*Bad right type to *=\n");
    CHECK(err((: g = "s", g /= v(1) :)) == "*Bad left type to /=\n");
    CHECK(err((: g = "s", g %= v(1) :)) == "*Bad left type to %=\n");
    CHECK(err((: g = 1, g <<= v("s") :)) == "*Bad right type to <<=\n");
    CHECK(err((: g = ({}), g |= v(1) :)) == "*Bad left type to |=\n");
    return 1;
}

mixed test_increments() {
    mixed x = 1.5, s = "a";
    CHECK(x++ == 1.5 && x == 2.5);
    CHECK(--x == 1.5);
    s[0]++;
    CHECK(s == "b");
    CHECK(err((: g = "s", g++ :)) == "*++ of non-numeric argument\n");
    CHECK(err((: g = ({}), --g :)) == "*-- of non-numeric argument\n");
    CHECK(err((: g = "\x01", g[0]-- :)) == "*Strings cannot contain 0 bytes.\n");
    // A character is one byte here, so \xff plus one wraps to 0 and is refused just as \x01 minus
    // one is.
    CHECK(err((: g = "\xff", ++g[0] :)) == "*Strings cannot contain 0 bytes.\n");
    return 1;
}

mixed test_chained_and_indexed_assignment() {
    int a, b, c;
    mixed *arr = ({ 0, 0 });
    a = b = c = 4;
    CHECK(a == 4 && b == 4 && c == 4);
    (arr = ({ 1, 2 }))[0] = 9;
    CHECK(arr[0] == 9);
    return 1;
}
