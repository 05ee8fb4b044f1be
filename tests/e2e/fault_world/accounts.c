// accounts.c - a table of accounts kept in /data/accounts.o: one entry per
// name, whose value tells how many entries the table held when it was
// added, so that a file holding a mix of two versions shows.

mapping names = ([ ]);
int count;

void create() { restore_object("/data/accounts"); }

// Adds `name` and writes the table: 1 when it is on disk.  A failed write
// leaves the table as it was.
int add(string name) {
    mapping before = names;
    int written;
    string err;
    names = names + ([ name: count + 1 ]);
    count++;
    err = catch (written = save_object("/data/accounts"));
    if (err || !written) {
        names = before;
        count--;
        return 0;
    }
    return 1;
}

int query_count() { return count; }
