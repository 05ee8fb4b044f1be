// set_bit, clear_bit, test_bit and next_bit.
#include "/include/test.h"
#include "/strings/text.h"

mixed test_set_and_test() {
    string s = set_bit("", 7);
    CHECK_EQ(bytes(s), "32,34");
    CHECK_EQ(test_bit(s, 7), 1);
    CHECK_EQ(test_bit(s, 6), 0);
    CHECK_EQ(test_bit(s, 100), 0);
    CHECK_EQ(next_bit(s, 0), 7);
    CHECK_EQ(next_bit(s, 7), -1);
    s = set_bit(s, 0);
    CHECK_EQ(bytes(s), "33,34");
    CHECK_EQ(next_bit(s, 0), 0);
    CHECK_EQ(next_bit(s, -3), 0);
    CHECK_EQ(next_bit(s, 1), 7);
    return 1;
}

mixed test_the_highest_bit() {
    string s = set_bit(set_bit("", 0), 7);
    s = set_bit(s, 1200);
    CHECK_EQ(text_length(s), 201);
    CHECK_EQ(test_bit(s, 1200), 1);
    CHECK_EQ(next_bit(s, 7), 1200);
    CHECK_EQ(next_bit(s, 1200), -1);
    // Setting a bit already set, or the next bit of a full byte.
    CHECK_EQ(set_bit(set_bit("", 3), 3), set_bit("", 3));
    CHECK_EQ(next_bit(set_bit(set_bit("", 5), 6), 5), 6);
    return 1;
}

mixed test_clear() {
    string s = set_bit(set_bit("", 2), 9);
    CHECK_EQ(clear_bit(s, 100), s);
    s = clear_bit(s, 2);
    CHECK_EQ(test_bit(s, 2), 0);
    CHECK_EQ(test_bit(s, 9), 1);
    CHECK_EQ(next_bit(s, 0), 9);
    s = clear_bit(s, 9);
    CHECK_EQ(bytes(s), "32,32");
    CHECK_EQ(next_bit(s, 0), -1);
    CHECK_EQ(next_bit("", 0), -1);
    return 1;
}

// The source string is never changed in place.
mixed test_copies() {
    string a = "  ", b = a;
    b = set_bit(b, 1);
    CHECK_EQ(bytes(a), "32,32");
    CHECK_EQ(bytes(b), "34,32");
    return 1;
}

mixed test_errors() {
    CHECK_EQ(catch(set_bit("", 1201)), "*set_bit() bit requested: 1201 > maximum bits: 1200\n");
    CHECK_EQ(catch(set_bit("", -1)), "*Bad argument 2 (negative) to set_bit().\n");
    CHECK_EQ(catch(clear_bit("", 1201)), "*clear_bit() bit requested : 1201 > maximum bits: 1200\n");
    CHECK_EQ(catch(clear_bit("", -1)), "*Bad argument 2 (negative) to clear_bit().\n");
    CHECK_EQ(catch(set_bit(" \x7f", 7)), "*Illegal bit pattern in set_bit character 1\n");
    CHECK_EQ(catch(set_bit("a" + sprintf("%c", 96), 8)), "*Illegal bit pattern in set_bit character 1\n");
    CHECK_EQ(catch(set_bit(sprintf("%c", 31), 0)), "*Illegal bit pattern in set_bit character 0\n");
    CHECK_EQ(catch(clear_bit("`", 0)), "*Illegal bit pattern in clear_bit character 0\n");
    // Only the addressed byte is checked.
    CHECK_EQ(bytes(set_bit("`", 6)), "96,33");
    return 1;
}

// test_bit compares the byte index unsigned: -5 .. -1 address byte 0 and
// are an error; from -6 down the index is past the end and the bit is 0.
mixed test_test_bit_error_range() {
    string s = set_bit("", 3);
    for (int n = -5; n <= -1; n++)
        CHECK_EQ(catch(test_bit(s, n)), "*Bad argument 2 (negative) to test_bit().\n");
    CHECK_EQ(test_bit(s, -6), 0);
    CHECK_EQ(test_bit(s, -100), 0);
    CHECK_EQ(test_bit("", -1), 0);
    CHECK_EQ(test_bit(sprintf("%c", 127), 4), 1);   // no pattern check
    return 1;
}
