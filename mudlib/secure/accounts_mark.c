// accounts_mark.c - remembers that the world's accounts were stored once.
//
// restore_object() answers alike for an accounts file that is missing and
// for one it cannot open (a directory in its place, an empty file, no
// permission), and only a world with no accounts file at all may give the
// administrator's rank to its first character.  This small file,
// /data/accounts_mark.o, tells the two apart: while it is there, accounts
// exist, whether or not their file can be read.

#define SAVE_FILE "/data/accounts_mark"
#define ACCOUNTS "/secure/accounts"

string admin;          // the administrator, as the accounts had it
static int stored;     // 1 when the mark is on disk (or something is in its place)

void create() {
    // A mark that is there but cannot be parsed still marks.
    if (catch (stored = restore_object(SAVE_FILE)))
        stored = 1;
}

int query_stored() { return stored; }

string query_admin() { return admin; }

// Writes the mark from what the accounts hold now; the accounts are asked,
// never the caller, so calling it can only write the truth.
void note() {
    string now = ACCOUNTS->query_admin_name();
    int written;
    if (!now || (stored && admin == now))
        return;
    admin = now;
    if (catch (written = save_object(SAVE_FILE)) || !written) {
        log_line("accounts: " + SAVE_FILE + ".o could not be written\n");
        return;
    }
    stored = 1;
}
