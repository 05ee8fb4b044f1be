// bans.c - names and addresses banned from the world, kept in
// /data/bans.o.  Only the administrator's ban and unban commands change
// them (the master's valid_command decides who that is).

#define SAVE_FILE "/data/bans"

mapping names = ([ ]);       // name -> who banned it
mapping addresses = ([ ]);   // address -> who banned it

void create() {
    if (catch (restore_object(SAVE_FILE)) ||
        catch (keys(names) + keys(addresses))) {
        names = ([ ]);
        addresses = ([ ]);
    }
}

int banned_name(string name) { return name && names[name] != 0; }
int banned_address(string address) { return address && addresses[address] != 0; }

string *query_names() { return keys(names); }
string *query_addresses() { return keys(addresses); }

// 1 when the caller is the command `cmd` of the administrator.
private int from_command(string cmd) {
    object p = previous_object();
    return p && file_name(p) == "/cmds/admin/" + cmd &&
           MASTER_OB->valid_command(file_name(p), this_player());
}

// 1 when the text is an IPv4 address.
int is_address(string text) {
    int a, b, c, d;
    string rest;
    if (sscanf(text, "%d.%d.%d.%d%s", a, b, c, d, rest) != 5 || rest != "")
        return 0;
    return a >= 0 && a < 256 && b >= 0 && b < 256 && c >= 0 && c < 256 && d >= 0 && d < 256;
}

private int store() {
    int written;
    if (catch (written = save_object(SAVE_FILE)) || !written) {
        log_line("bans: " + SAVE_FILE + ".o could not be written\n");
        return 0;
    }
    return 1;
}

// Bans a name or an address; answers 1 when it is stored, 0 otherwise.
int ban(string what) {
    if (!from_command("ban") || !what)
        return 0;
    if (is_address(what))
        addresses[what] = this_player()->query_name();
    else if (valid_name(what))
        names[what] = this_player()->query_name();
    else
        return 0;
    log_line("bans: " + this_player()->query_name() + " banned " + what + "\n");
    return store();
}

int unban(string what) {
    if (!from_command("unban") || !what || (!names[what] && !addresses[what]))
        return 0;
    map_delete(names, what);
    map_delete(addresses, what);
    log_line("bans: " + this_player()->query_name() + " lifted the ban on " + what + "\n");
    return store();
}
