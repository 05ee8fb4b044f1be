// ban [name|address]: refuse a character name or an address at the
// login from now on; with no argument, list the bans.
inherit "/std/admin_command";

string query_usage() { return "ban [who|address]"; }
string query_summary() { return "refuse a name or an address; list the bans"; }

#define BANS "/secure/bans"

int do_command(string arg) {
    string *names, *addresses;
    // The null test comes first so that trim is not called without an argument. The trimmed,
    // lower-case text is stored back into arg, and all later checks and the ban itself use that
    // form.
    if (!arg || (arg = lower_text(trim(arg))) == "") {
        names = BANS->query_names();
        addresses = BANS->query_addresses();
        write("Banned names: " + (sizeof(names) ? list_text(sort_array(names, 1)) : "none") + ".\n");
        write("Banned addresses: " + (sizeof(addresses) ? list_text(sort_array(addresses, 1)) : "none") + ".\n");
        return 1;
    }
    if (arg == this_player()->query_name()) {
        notify_fail("You cannot ban yourself.\n");
        return 0;
    }
    // Either test is enough: an address need not be a valid name, nor a name an address.
    if (!BANS->is_address(arg) && !valid_name(arg)) {
        notify_fail("That is neither a name nor an address (like 10.0.0.7).\n");
        return 0;
    }
    if (!BANS->ban(arg)) {
        // The request itself was valid, so the failure is written out and the command still
        // returns 1.
        write("The ban could not be stored.\n");
        return 1;
    }
    write("Banned: " + arg + ".  Players already in the world stay until they leave; kick them.\n");
    return 1;
}
