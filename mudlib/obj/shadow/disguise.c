// disguise.c - a shadow on a character's body: while it is worn, others
// see "A masked stranger" where the name would be.  The master lets only
// this file shadow a body, and only the body it is worn by; the name the
// world keeps (query_name, and so who and tell) stays the character's.

object wearer;

// Starts the disguise on `who`: 1 when it shadows the body.
int wear(object who) {
    if (!who || wearer)
        return 0;
    if (!shadow(who, 1))
        return 0;
    wearer = who;
    return 1;
}

string query_cap_name() { return "A masked stranger"; }

string query_title() { return 0; }

string query_long() {
    return "A stranger in a mask of green and gold feathers.\n";
}

int query_disguised() { return 1; }
