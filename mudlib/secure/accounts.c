// accounts.c - the character accounts of the default world: name to
// password hash, and who administers the world.  Kept in
// /data/accounts.o when the driver can save objects.

mapping passwords = ([ ]);
string admin;

#define SAVE_FILE "/data/accounts"

void create() {
    catch (restore_object(SAVE_FILE));
    if (!passwords)
        passwords = ([ ]);
}

private void store() {
    catch (save_object(SAVE_FILE));
}

int exists(string name) { return passwords[name] != 0; }

string query_hash(string name) { return passwords[name]; }

int query_admin(string name) { return admin == name; }

int no_accounts() { return !admin; }

string query_admin_name() { return admin; }

// Creates an account; the first one becomes the administrator.
int create_account(string name, string hash) {
    if (exists(name))
        return 0;
    passwords[name] = hash;
    if (!admin)
        admin = name;
    store();
    return 1;
}
