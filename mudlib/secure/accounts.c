// accounts.c - the character accounts of the default world: name to
// password hash, and who administers the world.  Kept in
// /data/accounts.o.
//
// The accounts fail closed.  When the file is there but cannot be read or
// makes no sense, every login is refused, the reason goes to the log and
// nothing is written over the file; each new login reads it again, so a
// repaired file opens the world without a restart.  Only a world with no
// accounts file at all (and no /secure/accounts_mark) is new, and only
// there does the first character created administer the world.

#include <accounts.h>

mapping passwords = ([ ]);
string admin;

static int closed;   // 1 while the accounts file cannot be used

#define SAVE_FILE "/data/accounts"
#define MARK "/secure/accounts_mark"

// Reads the accounts file: 0 when the accounts can be used, else what is
// wrong with the file.
private string load() {
    string err;
    int found, sane;
    err = catch (found = restore_object(SAVE_FILE));
    if (err) {
        passwords = ([ ]);
        admin = 0;
        sscanf(err, "%s\n", err);
        return "cannot be parsed (" + err + ")";
    }
    if (!found) {
        passwords = ([ ]);
        admin = 0;
        if (MARK->query_stored())
            return "is missing or cannot be read, though accounts were stored";
        return 0;   // a new world
    }
    // A file that parses must hold the administrator's account.
    if (catch (sane = valid_name(admin) && passwords[admin] != 0) || !sane) {
        passwords = ([ ]);
        admin = 0;
        return "holds no administrator's account";
    }
    if (MARK->query_stored() && MARK->query_admin() && MARK->query_admin() != admin) {
        passwords = ([ ]);
        admin = 0;
        return "names another administrator than /data/accounts_mark.o";
    }
    MARK->note();   // worlds older than the mark gain it here
    return 0;
}

// Reads the file and logs when the accounts become unusable or usable.
private void check() {
    string why = load();
    if (why && !closed)
        log_line("accounts: " + SAVE_FILE + ".o " + why + ": logins are refused\n");
    else if (!why && closed)
        log_line("accounts: " + SAVE_FILE + ".o can be read again: logins are open\n");
    closed = why != 0;
}

void create() {
    check();
}

// 1 when logins may go on.  While the file cannot be used, each asking
// reads it again.
int ready() {
    if (closed)
        check();
    return !closed;
}

// Writes the accounts: 1 when they are on disk.  save_object answers 0
// when its write failed, and raises an error when it cannot start.
private int store() {
    int written;
    string err = catch (written = save_object(SAVE_FILE));
    if (err || !written) {
        log_line("accounts: " + SAVE_FILE + ".o could not be written" +
                      (err ? ": " + err : "\n"));
        return 0;
    }
    MARK->note();
    return 1;
}

int exists(string name) { return !closed && passwords[name] != 0; }

string query_hash(string name) { return closed ? 0 : passwords[name]; }

int query_admin(string name) { return !closed && name && admin == name; }

int no_accounts() { return !admin; }

string query_admin_name() { return admin; }

// Creates an account, for the login object only, and stores it; the first
// one of a new world becomes the administrator.  Answers ACCOUNT_MADE, or
// ACCOUNT_TAKEN, ACCOUNT_NOT_STORED (nothing is created: the accounts are
// as they were) or ACCOUNT_CLOSED.
int create_account(string name, string hash) {
    mapping before = passwords;
    string admin_before = admin;
    if (!acting_for_login())
        error("Only the login creates accounts.\n");
    if (closed)
        return ACCOUNT_CLOSED;
    if (!valid_name(name) || !hash)
        error("Bad account for create_account().\n");
    if (exists(name))
        return ACCOUNT_TAKEN;
    // A new mapping, so that `before` keeps the accounts as they were.
    passwords = passwords + ([ name: hash ]);
    if (!admin)
        admin = name;
    if (!store()) {
        passwords = before;
        admin = admin_before;
        return ACCOUNT_NOT_STORED;
    }
    return ACCOUNT_MADE;
}
