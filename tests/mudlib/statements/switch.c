// switch over numbers (direct and sorted tables, ranges) and strings.
#include "/include/test.h"

// The labels 1 to 3 lie side by side, the case a direct table suits. There is no default, so a
// value just outside either end, 0 or 4, leaves the switch and reaches the final -1.
int direct(int x) {
    switch (x) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 30;
    }
    return -1;
}

// The labels lie too far apart for indexing, and one is negative. A value between two labels, such
// as 8, must take the default.
int sorted(int x) {
    switch (x) {
    case -100: return 1;
    case 7: return 2;
    case 1000: return 3;
    default: return 0;
    }
}

// The outer ranges are open-ended, so the smallest and largest 32-bit integers both match. 7 to 9
// belong to no case and give 0.
int ranges(int x) {
    switch (x) {
    case ..0: return -1;
    case 1..5: return 1;
    case 6: return 6;
    case 10..: return 10;
    default: return 0;
    }
}

// The label 0 stands for a string argument that holds the number 0, not for any text.
string words(string s) {
    switch (s) {
    case "apple": return "fruit";
    case "carrot": case "leek": return "vegetable";
    case 0: return "nothing";
    default: return "unknown";
    }
}

mixed test_direct_table() {
    CHECK(direct(1) == 10);
    CHECK(direct(2) == 20);
    CHECK(direct(3) == 30);
    CHECK(direct(0) == -1);
    CHECK(direct(4) == -1);
    return 1;
}

mixed test_sorted_table() {
    CHECK(sorted(-100) == 1);
    CHECK(sorted(7) == 2);
    CHECK(sorted(1000) == 3);
    CHECK(sorted(8) == 0);
    return 1;
}

mixed test_ranges() {
    CHECK(ranges(-2147483648) == -1);
    CHECK(ranges(0) == -1);
    CHECK(ranges(1) == 1);
    CHECK(ranges(3) == 1);
    CHECK(ranges(5) == 1);
    CHECK(ranges(6) == 6);
    CHECK(ranges(7) == 0);
    CHECK(ranges(10) == 10);
    CHECK(ranges(2147483647) == 10);
    return 1;
}

mixed test_strings() {
    CHECK(words("apple") == "fruit");
    CHECK(words("leek") == "vegetable");
    CHECK(words("carrot") == "vegetable");
    CHECK(words("pear") == "unknown");
    CHECK(words("app" + "le") == "fruit");   // a string made at run time
    CHECK(words(0) == "nothing");
    return 1;
}

// Trace of n: i=0 falls through and adds 1+10+1000, i=1 adds 10+1000, i=2 continues the loop and
// skips the 1000, i=3 adds 100+1000. Together 1011+1010+1100 = 3121.
mixed test_fall_through_and_break() {
    int n = 0;
    for (int i = 0; i < 4; i++) {
        switch (i) {
        case 0:
            n += 1;
        case 1:
            n += 10;
            break;
        case 2:
            continue;
        default:
            n += 100;
        }
        n += 1000;
    }
    CHECK(n == 3121);
    return 1;
}

// The inner break leaves only the inner switch, so r goes from 2 to 12. The outer break then keeps
// case 2 from setting -1.
mixed test_nested_switch() {
    int r = 0;
    switch (1) {
    case 1:
        switch (2) {
        case 2: r = 2; break;
        }
        r += 10;
        break;
    case 2:
        r = -1;
    }
    CHECK(r == 12);
    return 1;
}
