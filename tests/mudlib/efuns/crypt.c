// crypt as the login of a world uses it: a stored text made under a fresh
// salt, and a typed password checked against it.
#include "/include/test.h"

mixed test_stored_text_checks_the_password() {
    string stored = crypt("open sesame", 0);
    CHECK_EQ(stored[8], '!');
    CHECK_EQ(crypt("open sesame", stored), stored);
    CHECK(crypt("open sesamE", stored) != stored);
    CHECK(crypt("", stored) != stored);
    CHECK_EQ(oldcrypt("open sesame", stored), stored);
    return 1;
}

mixed test_number_and_short_salts_are_fresh() {
    string a = crypt("pw", 0), b = crypt("pw", 7), c = crypt("pw", "x");
    CHECK(a[0..7] != b[0..7]);
    CHECK(a[0..7] != c[0..7]);
    CHECK(b[0..7] != c[0..7]);
    // A salt text of two or more characters is fixed.
    CHECK_EQ(crypt("pw", "ab"), crypt("pw", "ab"));
    CHECK(crypt("pw", "ab") != crypt("pw", "ac"));
    return 1;
}

mixed test_long_texts_fold() {
    string text = "0123456789", stored;
    int i;
    for (i = 0; i < 8; i++)
        text += text;
    stored = crypt(text, 0);
    // 41 characters, the ninth "!".
    CHECK_EQ(stored[8], '!');
    CHECK(stored[40..40] != "" && stored[41..] == "");
    CHECK_EQ(crypt(text, stored), stored);
    CHECK(crypt(text + "!", stored) != stored);
    return 1;
}
