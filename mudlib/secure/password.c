// password.c - password hashing for the login object.  Only crypt()'s
// stored texts are kept, never the clear text.

// A new stored text, under a fresh random salt.
string hash_password(string pw) {
    return crypt(pw, 0);
}

// Whether the clear text matches a stored text: crypt() under the stored
// text's own salt gives the stored text again.
int check_password(string pw, string stored) {
    if (!pw || !stored)
        return 0;
    return crypt(pw, stored) == stored;
}
