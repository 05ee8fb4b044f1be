// password.c - password hashing for the login object.

// A one-way hash of a password.  crypt() is used when the driver has it;
// otherwise a salted polynomial hash stands in (marked "h1$" so that a
// later crypt text is told apart).  Neither stores the clear text.
string hash_password(string pw, string salt) {
    string h;
    int acc = 7, i;
    if (!catch (h = crypt(pw, salt)) && h)
        return h;
    pw = salt + ":" + pw;
    for (i = 0; i < 3; i++) {
        string rest = pw;
        while (rest != "") {
            acc = acc * 31 + rest[0] + i;
            rest = rest[1..];
        }
    }
    return "h1$" + salt + "$" + acc;
}

// Whether the clear text matches a stored hash.
int check_password(string pw, string stored) {
    string salt;
    if (!stored)
        return 0;
    if (stored[0..2] == "h1$") {
        if (sscanf(stored, "h1$%s$%*s", salt) < 1)
            return 0;
        return hash_password(pw, salt) == stored;
    }
    {
        string h;
        if (catch (h = crypt(pw, stored)))
            return 0;
        return h == stored;
    }
}
