// to_int, to_float, typeof and the type tests.
#include "/include/test.h"

class point { int x; }

// Only the target of the function pointers made in the tests; they are inspected, never evaluated.
int f() { return 1; }

mixed test_to_int() {
    // Each row is an input and the result wanted. Leading blanks and a sign are taken and reading
    // stops at the first non-digit, so "42abc" gives 42; floats are cut toward zero, so -3.9 gives
    // -3; numbers out of range are held at the nearest limit. The lowest int is written as
    // -2147483647 - 1 because 2147483648 itself does not fit before the minus is applied.
    mixed *cases = ({
        ({ "42abc", 42 }), ({ "  -17", -17 }), ({ "+5", 5 }), ({ "", 0 }),
        ({ "007", 7 }), ({ "99999999999", 2147483647 }), ({ "-99999999999", -2147483647 - 1 }),
        ({ 3.9, 3 }), ({ -3.9, -3 }), ({ 0.0, 0 }), ({ 12, 12 }),
    });
    foreach (mixed *c in cases)
        if (to_int(c[0]) != c[1])
            return sprintf("to_int(%O): got %O, wanted %O", c[0], to_int(c[0]), c[1]);
    // Text without a number gives a zero that also carries the undefined mark. Both halves are
    // checked, since comparing with 0 alone would not tell it from "0".
    foreach (string s in ({ "abc", "  ", "-", "x1" })) {
        mixed v = to_int(s);
        if (!undefinedp(v) || v != 0)
            return sprintf("to_int(%O) should be the undefined zero", s);
    }
    // The empty string is the exception: it has no digits either, yet its zero is a plain one.
    CHECK(!undefinedp(to_int("")));
    return 1;
}

mixed test_to_float() {
    CHECK_EQ(to_float("2.5"), 2.5);
    // The blank is skipped, the exponent counts and the x ends the number: -1.25 times 100 is
    // -125.
    CHECK_EQ(to_float(" -1.25e2x"), -125.0);
    CHECK_EQ(to_float("abc"), 0.0);
    CHECK_EQ(to_float(""), 0.0);
    CHECK_EQ(to_float(7), 7.0);
    CHECK_EQ(to_float(1.5), 1.5);
    CHECK(floatp(to_float(3)));
    return 1;
}

mixed test_typeof() {
    class point p = new(class point);
    mixed *cases = ({
        ({ 1, "int" }), ({ "s", "string" }), ({ ({ }), "array" }), ({ this_object(), "object" }),
        ({ ([ ]), "mapping" }), ({ (: f :), "function" }), ({ 1.5, "float" }), ({ p, "class" }),
    });
    foreach (mixed *c in cases)
        if (typeof(c[0]) != c[1])
            return sprintf("typeof(%O): got %O, wanted %O", c[0], typeof(c[0]), c[1]);
    return 1;
}

mixed test_type_tests() {
    class point p = new(class point);
    mixed *values = ({ 0, 1, "s", ({ }), this_object(), ([ ]), (: f :), 1.5, p });
    // For each test, the indexes of the values it accepts.
    mixed *expect = ({
        ({ "intp", ({ 0, 1 }) }), ({ "stringp", ({ 2 }) }), ({ "pointerp", ({ 3 }) }),
        ({ "objectp", ({ 4 }) }), ({ "mapp", ({ 5 }) }), ({ "functionp", ({ 6 }) }),
        ({ "floatp", ({ 7 }) }), ({ "classp", ({ 8 }) }), ({ "bufferp", ({ }) }),
        ({ "arrayp", ({ 3 }) }),
    });
    foreach (mixed *e in expect) {
        string got = "";
        // The bound is the length of values; a value added there needs a new bound here and new
        // indexes in expect.
        for (int i = 0; i < 9; i++) {
            int r;
            mixed v = values[i];
            switch (e[0]) {
            case "intp": r = intp(v); break;
            case "stringp": r = stringp(v); break;
            case "pointerp": r = pointerp(v); break;
            case "arrayp": r = arrayp(v); break;
            case "objectp": r = objectp(v); break;
            case "mapp": r = mapp(v); break;
            // functionp returns a set of kind bits rather than 1, so it is reduced to a truth
            // value here.
            case "functionp": r = functionp(v) != 0; break;
            case "floatp": r = floatp(v); break;
            case "classp": r = classp(v); break;
            // bufferp takes this branch, so a new name in the table needs a case of its own.
            default: r = bufferp(v); break;
            }
            // Accepted indexes are joined by commas, so intp builds "0,1".
            if (r) got += (got == "" ? "" : ",") + i;
        }
        if (got != listing(e[1]))
            return e[0] + " accepts " + got + ", wanted " + listing(e[1]);
    }
    return 1;
}

mixed test_undefinedp() {
    mapping m = ([ "a": 0 ]);
    CHECK(undefinedp(m["missing"]));
    // The key exists and holds 0, so the result is a plain zero; only the absent key gives the
    // undefined one.
    CHECK(!undefinedp(m["a"]));
    CHECK(!undefinedp(0));
    CHECK(undefinedp(to_int("abc")));
    CHECK(nullp(m["missing"]));
    return 1;
}

mixed test_objectp_of_a_destructed_object() {
    object ob = clone_object("/strings/lib/thing");
    CHECK(objectp(ob));
    destruct(ob);
    // The variable still stands, but after the destruct it no longer counts as an object.
    CHECK(!objectp(ob));
    return 1;
}

mixed g(int a, int b) { return a + b; }

mixed test_functionp_kinds() {
    object ob = clone_object("/strings/lib/thing");
    function fl = (: f :), fb = (: g, 1 :), fx = (: $1 + 1 :), fe = (: capitalize :);
    function fo = bind((: $1 :), ob);
    // The low four bits tell the kind: 2 for a local function, 3 for an efun, 5 for an expression.
    // Bit 0x10 is set when arguments are bound, as the 1 in fb.
    CHECK_EQ(functionp(fl) & 0x0f, 2);
    CHECK_EQ(functionp(fl) & 0x10, 0);
    CHECK_EQ(functionp(fb) & 0x10, 0x10);
    CHECK_EQ(functionp(fe) & 0x0f, 3);
    CHECK_EQ(functionp(fx) & 0x0f, 5);
    CHECK_EQ(functionp(fo) & 0x20, 0);
    destruct(ob);
    // bind made ob the owner of fo, so destructing ob turns on bit 0x20 although fo itself was not
    // touched.
    CHECK_EQ(functionp(fo) & 0x20, 0x20);
    CHECK_EQ(functionp(1), 0);
    return 1;
}
