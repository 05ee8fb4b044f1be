// Operators on every type pair: results, and the error text of each
// refused pair.  mixed operands keep the compiler from judging the types.
#include "/include/test.h"

mixed v(mixed x) { return x; }

// Runs f and returns its error text, or "no error".
mixed err(function f) {
    // catch returns 0 when f succeeds, so a pair that is wrongly accepted gives "no error" and
    // fails the comparison.
    mixed e = catch(evaluate(f));
    return e ? e : "no error";
}

// The first n bytes of s, without efuns.
string strsub(string s, int from, int n) { return s[from..from + n - 1]; }

mixed test_addition() {
    mixed *a = ({ 1 }), *b = ({ 2, 3 });
    // Key 2 is in both mappings: the right operand's 20 wins in the sum, while m1 keeps its own 2.
    mapping m1 = ([ 1 : 1, 2 : 2 ]), m2 = ([ 2 : 20, 3 : 30 ]), m3;
    CHECK(v(2) + v(3) == 5);
    CHECK(v("a") + v(5) == "a5" && v(5) + v("a") == "5a");
    CHECK(v("a") + v(1.5) == "a1.500000" && v(1.5) + v("a") == "1.500000a");
    CHECK(v(1) + v(0.5) == 1.5 && v(0.5) + v(1) == 1.5 && v(0.25) + v(0.25) == 0.5);
    CHECK(v("ab") + v("cd") == "abcd");
    CHECK(v("x") + v(this_object()) == "x/lang/operators");
    CHECK(v(this_object()) + v("x") == "/lang/operatorsx");
    a = v(a) + v(b);
    CHECK(a[0] == 1 && a[2] == 3);
    m3 = v(m1) + v(m2);
    CHECK(m3[1] == 1 && m3[2] == 20 && m3[3] == 30 && m1[2] == 2);
    return 1;
}

mixed test_addition_errors() {
    // The spacing and final full stop vary with the left operand: int and mapping give one blank
    // and no stop, array and float two blanks and a stop. The texts must be matched exactly as
    // they are.
    CHECK(err((: v(1) + v(({})) :)) == "*Bad type argument to +. Had int and array\n");
    CHECK(err((: v(({})) + v(1) :)) == "*Bad type argument to +.  Had array and int.\n");
    CHECK(err((: v(([])) + v("s") :)) == "*Bad type argument to +. Had mapping and string\n");
    CHECK(err((: v(1.5) + this_object() :)) == "*Bad type argument to +.  Had float and object.\n");
    return 1;
}

string doubled(int times) {
    // Ten characters doubled n times: 16 rounds give 655360, whose last index 655359 holds '9',
    // and 17 rounds would give 1310720, above 1 MB.
    string s = "0123456789";
    while (times--)
        s += s;
    return s;
}

mixed test_string_length_limit() {
    // The test world allows strings of up to 1 MB.
    CHECK(catch(doubled(17)) == "*Maximum string length exceeded in concatenation.\n");
    CHECK(doubled(16)[655359] == '9');
    return 1;
}

mixed test_subtraction() {
    // Subtraction removes every matching element, so both 2s go and ({ 1, 3 }) is left.
    mixed *a = v(({ 1, 2, 2, 3 })) - v(({ 2 }));
    CHECK(a[0] == 1 && a[1] == 3);
    CHECK(v(5) - v(7) == -2 && v(5) - v(0.5) == 4.5 && v(0.5) - v(1) == -0.5);
    // A string is refused on whichever side it stands. An array could be subtracted from an array,
    // so int minus array gets the message about the pair instead.
    CHECK(err((: v("a") - v(1) :)) == "*Bad left type to -.\n");
    CHECK(err((: v(1) - v("a") :)) == "*Bad right type to -.\n");
    CHECK(err((: v(1) - v(({})) :)) == "*Arguments to - do not have compatible types.\n");
    return 1;
}

mixed test_multiplication_division_modulus() {
    CHECK(v(6) * v(7) == 42 && v(2) * v(0.5) == 1.0);
    // Division truncates toward zero, so -7 / 2 is -3, and the remainder takes the sign of the
    // left operand.
    CHECK(v(7) / v(2) == 3 && v(-7) / v(2) == -3 && v(7) % v(-2) == 1);
    CHECK(v(7.0) / v(2) == 3.5 && v(7) / v(2.0) == 3.5);
    CHECK(err((: v(1) / v(0) :)) == "*Division by zero\n");
    CHECK(err((: v(1.0) / v(0) :)) == "*Division by zero\n");
    CHECK(err((: v(1.0) / v(0.0) :)) == "*Division by zero\n");
    // Only an int divided by 0.0 gets this wording; a float divided by 0.0 reports the same text
    // as division by integer 0.
    CHECK(err((: v(1) / v(0.0) :)) == "*Division by 0.0\n");
    CHECK(err((: v(1) % v(0) :)) == "*Modulus by zero.\n");
    CHECK(err((: v(1) * v(([])) :)) == "*Args to * are not compatible.\n");
    // Only the first 20 characters are compared, enough to pin the argument number and the
    // operator but not the rest of the message.
    CHECK(strsub(err((: v(1) * v("s") :)), 0, 20) == "*Bad argument 2 to *");
    CHECK(strsub(err((: v("s") / v(1) :)), 0, 20) == "*Bad argument 1 to /");
    CHECK(strsub(err((: v(1) % v(1.5) :)), 0, 20) == "*Bad argument 2 to %");
    return 1;
}

mixed test_mapping_composition() {
    mapping a = ([ "x" : 1, "y" : 2 ]), b = ([ 1 : "one" ]);
    // Each value of a is looked up as a key in b: "x" leads to 1 and on to "one", while "y" leads
    // to 2, which b lacks, so it reads as 0.
    mapping c = v(a) * v(b);
    CHECK(c["x"] == "one" && c["y"] == 0);
    return 1;
}

mixed test_bitwise() {
    mixed a = v(({ 1, 2, 3 })) & v(({ 3, 2, 7 }));
    mixed u = v(({ 1, 2 })) | v(({ 2, 3 }));
    int n;
    foreach (int x in a) n += x;
    // The common elements are 2 and 3; a sum checks them without depending on their order.
    CHECK(n == 5);
    n = 0;
    // Building a decimal number checks order and duplicates as well: 123 means the shared 2
    // appears once.
    foreach (int x in u) n = n * 10 + x;
    CHECK(n == 123);
    CHECK((v(12) & v(10)) == 8 && (v(12) | v(3)) == 15 && (v(12) ^ v(10)) == 6);
    // The shift count is taken mod 32, so 35 shifts by 3.
    CHECK(v(1) << v(35) == 8 && v(-16) >> v(2) == -4);
    CHECK(strsub(err((: v("a") & v(1) :)), 0, 20) == "*Bad argument 1 to &");
    // One character more than the other comparisons, because << is two characters long.
    CHECK(strsub(err((: v(1) << v(1.0) :)), 0, 21) == "*Bad argument 2 to <<");
    return 1;
}

mixed test_unary() {
    CHECK(-v(5) == -5 && -v(1.5) == -1.5 && ~v(5) == -6);
    // Only integer 0 counts as false; the empty string, the empty array and 0.0 are all true.
    CHECK(!v(0) == 1 && !v(3) == 0 && !v("") == 0 && !v(({})) == 0 && !v(0.0) == 0);
    CHECK(err((: -v("s") :)) == "*Bad argument to unary minus\n");
    CHECK(err((: ~v(1.5) :)) == "*Bad argument to ~\n");
    return 1;
}

mixed test_equality() {
    mixed *a = ({ 1 }), *b = ({ 1 });
    CHECK(v(1) == v(1.0) && v(2.0) == v(2));
    CHECK(v(0) != v("") && v(0) != v(({})));
    // Arrays compare by identity, so equal contents are not enough, whereas the strings below
    // match by content though one is built by concatenation.
    CHECK(v(a) != v(b) && v(a) == v(a));
    CHECK(v("ab") == v("a") + v("b"));
    CHECK(v(([])) != v(([])));
    CHECK(this_object() == v(this_object()));
    return 1;
}

mixed test_ordering() {
    CHECK(v(1) < v(2) && v(1.5) < v(2) && v(1) < v(1.5) && v(2) >= v(2.0));
    // The first differing byte decides, and a string that is a prefix of another sorts before it.
    CHECK(v("abc") < v("abd") && v("ab") < v("abc") && v("b") > v("abc"));
    CHECK(v("\xe9") > v("z"));    // unsigned byte order
    CHECK(strsub(err((: v(({})) < v(1) :)), 0, 20) == "*Bad argument 1 to <");
    // The left operand sets the expected type: with a string there, the int on the right is the
    // one blamed.
    CHECK(strsub(err((: v("a") < v(1) :)), 0, 20) == "*Bad argument 2 to <");
    CHECK(strsub(err((: v(1) > v("a") :)), 0, 20) == "*Bad argument 2 to >");
    return 1;
}

mixed test_truth() {
    // Counts the branches taken; all five conditions must hold, so a single value treated as false
    // leaves n below 5.
    int n;
    if (v(0.0)) n++;
    if (v("")) n++;
    if (v(({}))) n++;
    if (v(([]))) n++;
    if (!v(0)) n++;
    CHECK(n == 5);
    // || and && yield the operand that decided the result, not 1 or 0.
    CHECK((v(0) || v("x")) == "x" && (v(3) && v(4)) == 4);
    return 1;
}
