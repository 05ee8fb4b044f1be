// switch tables at their edges: a long sorted table, a direct table with
// negative and sparse values, dropped empty ranges, 0 among string labels,
// values of the wrong type.
#include "/include/test.h"

// C1 makes one label; each level doubles.  The labels of one switch stand
// on the parser's stack until the switch ends, which limits one switch to
// well below the 8192 entries of the largest table size.
#define C1(x) case (x) * 7:
#define C2(x) C1((x) * 2) C1((x) * 2 + 1)
#define C4(x) C2((x) * 2) C2((x) * 2 + 1)
#define C8(x) C4((x) * 2) C4((x) * 2 + 1)
#define C16(x) C8((x) * 2) C8((x) * 2 + 1)
#define C32(x) C16((x) * 2) C16((x) * 2 + 1)
#define C64(x) C32((x) * 2) C32((x) * 2 + 1)

int big(int x) {
    switch (x) {
    C64(0)
    C64(1)
    C64(2)
    C64(3)
        return 1;
    case -1:
        return 2;
    }
    return 0;
}

mixed test_long_sorted_table() {
    // labels are 7 * 0 .. 7 * 255
    CHECK(big(0) == 1 && big(7) == 1 && big(7 * 128) == 1 && big(7 * 255) == 1);
    CHECK(big(7 * 256) == 0 && big(8) == 0 && big(-7) == 0 && big(-1) == 2);
    return 1;
}

mixed direct_arg(mixed x) { return x; }

int direct(int x) {
    switch (x) {
    case -2: return 1;
    case -1: return 2;
    case 1: return 3;
    case 4: return 4;
    }
    return 0;
}

int ranges(int x) {
    switch (x) {
    case 5..1: return 9;         // empty: dropped without a message
    case -10..-5: return 1;
    case 3: return 2;
    case 100..: return 3;
    case ..-100: return 4;
    }
    return 0;
}

string words(mixed s) {
    switch (s) {
    case 0: return "zero";
    case "": return "empty";
    case "a" "b": return "ab";
    case ("c" + "d"): return "cd";
    }
    return "none";
}

mixed test_direct_table_edges() {
    CHECK(direct(-2) == 1 && direct(-1) == 2 && direct(0) == 0 && direct(1) == 3);
    CHECK(direct(2) == 0 && direct(4) == 4 && direct(5) == 0 && direct(-3) == 0);
    CHECK(direct(2147483647) == 0 && direct(-2147483648) == 0);
    return 1;
}

mixed test_range_edges() {
    CHECK(ranges(1) == 0 && ranges(5) == 0 && ranges(3) == 2);
    CHECK(ranges(-10) == 1 && ranges(-5) == 1 && ranges(-4) == 0 && ranges(-11) == 0);
    CHECK(ranges(100) == 3 && ranges(2147483647) == 3 && ranges(99) == 0);
    CHECK(ranges(-100) == 4 && ranges(-2147483648) == 4 && ranges(-99) == 0);
    return 1;
}

mixed test_string_labels() {
    CHECK(words(0) == "zero" && words("") == "empty");
    CHECK(words("ab") == "ab" && words("cd") == "cd" && words("c" + "d") == "cd");
    CHECK(words("x") == "none");
    CHECK(catch(words(5)) == "*Bad argument 1 to switch\nExpected: string Got: 5.\n");
    return 1;
}

mixed test_number_switch_on_other_values() {
    CHECK(catch(direct(direct_arg("x"))) == "*Bad argument 1 to switch\nExpected: int Got: \"x\".\n");
    CHECK(catch(direct(direct_arg(1.0))) == "*Bad argument 1 to switch\nExpected: int Got: 1.000000.\n");
    return 1;
}

int only_default_after_cases(int x) {
    int r;
    switch (x) {
    default:
        r = 10;
    case 1:
        r++;
        break;
    case 2:
        r = 5;
    }
    return r;
}

mixed test_default_first() {
    CHECK(only_default_after_cases(1) == 1);
    CHECK(only_default_after_cases(2) == 5);
    CHECK(only_default_after_cases(3) == 11);
    return 1;
}
