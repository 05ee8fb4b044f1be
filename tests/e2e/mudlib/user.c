// user.c - one connection of the end-to-end test world.  Telnet users get
// a few verbs that show the command machinery; binary, ascii and MUD
// users have every input echoed back by process_input.

string name = "anon";
int port_kind;     // 1 telnet, 2 binary, 3 ascii, 4 MUD: taken from the port

int do_echo(string arg) {
    write("ECHO[" + (arg ? arg : "<none>") + "]\n");
    return 1;
}

// Returning 0 lets the driver go on looking for another action; the text stored by notify_fail is
// shown only when none takes the command.
int do_nf(string arg) {
    notify_fail("NF text\n");
    return 0;
}

string nf_func() { return "NF func\n"; }

int do_nff(string arg) {
    notify_fail((: nf_func :));
    return 0;
}

void got_secret(string text, string extra) {
    write("GOT[" + text + "][" + extra + "]\n");
}

int do_ask(string arg) {
    write("Secret: ");
    input_to("got_secret", 1, "x1");
    return 1;
}

// get_char serves a single character, so any character but q asks for the next one; after q, input
// goes back to whole lines.
void got_char(string c) {
    write("CHAR[" + c + "]\n");
    if (c != "q")
        get_char("got_char");
}

int do_keys(string arg) {
    get_char("got_char");
    return 1;
}

int do_name(string arg) {
    name = arg;
    set_living_name(arg);
    // These two names change the master: after doom its next connect destructs it, and after
    // keeper it answers ports ending in 5 with this object.
    if (arg == "doom")
        master()->set_doomed();
    if (arg == "keeper")
        master()->set_keeper(this_object());
    write("NAME " + arg + "\n");
    return 1;
}

int do_snoop(string arg) {
    object t = arg ? find_player(arg) : 0;
    if (!arg) {
        snoop(this_object());
        write("SNOOP OFF\n");
        return 1;
    }
    write(t && snoop(this_object(), t) ? "SNOOP ON\n" : "SNOOP REFUSED\n");
    return 1;
}

int do_spam(string arg) {
    int i;
    for (i = 0; i < 40; i++)
        write("spam line " + i + " .........................................................\n");
    write("SPAM DONE\n");
    return 1;
}

int do_ipname(string arg) {
    write("IPNAME[" + query_ip_name(this_object()) + "][" + query_ip_number(this_object()) + "]\n");
    return 1;
}

// Called later, with the key that do_resolve printed, so a client can pair the two lines. receive
// sends to this object, whoever the current player is.
void resolved(string name, string number, int key) {
    receive("RESOLVED[" + name + "][" + number + "][" + key + "]\n");
}

int do_resolve(string arg) {
    write("KEY[" + resolve(arg, "resolved") + "]\n");
    return 1;
}

int do_quote(string arg) {
    write("QUOTE[" + arg + "][" + query_verb() + "]\n");
    return 1;
}

int do_short(string arg) {
    write("SHORT[" + query_verb() + "][" + (arg ? arg : "<none>") + "]\n");
    return 1;
}

// The action removes itself while it is running and then declines, so the search for a handler
// goes on after its entry is gone.
int do_rmfail(string arg) {
    remove_action("do_rmfail", "rmfail");
    return 0;
}

int do_older(string arg) {
    write("OLDER[" + arg + "]\n");
    return 1;
}

int do_newer(string arg) {
    if (arg == "pass")
        return 0;
    write("NEWER[" + arg + "]\n");
    return 1;
}

int do_cmds(string arg) {
    int n = 0;
    mixed *first;
    foreach (mixed *row in commands()) {
        if (!n)
            first = row;
        n++;
    }
    write("CMDS[" + n + "][" + first[0] + "][" + first[3] + "]\n");
    return 1;
}

int do_viacommand(string arg) {
    // command gives the evaluation cost, which varies, so the first result is reduced to 1 or 0;
    // an unknown verb gives 0. ECHO[inner] is printed before this line.
    write("COST[" + (command("echo inner") > 0) + "][" + command("nosuchverb") + "]\n");
    return 1;
}

int do_quit(string arg) {
    write("BYE\n");
    destruct(this_object());
    return 1;
}

void logon() {
    port_kind = query_ip_port(this_object()) % 10;
    // Port 4001 gives kind 1; other kinds get no verbs and no greeting, and their input is
    // answered by process_input alone.
    if (port_kind != 1)
        return;
    enable_commands();
    add_action("do_echo", "echo");
    add_action("do_nf", "nf");
    add_action("do_nff", "nff");
    add_action("do_ask", "ask");
    add_action("do_keys", "keys");
    add_action("do_name", "name");
    add_action("do_snoop", "snoop");
    add_action("do_spam", "spam");
    add_action("do_quit", "quit");
    add_action("do_quote", "'", 2);
    add_action("do_short", "lo", 1);
    add_action("do_rmfail", "rmfail");
    add_action("do_older", "order");
    // Tried before do_older because it was added later; "order pass" makes it return 0, so the
    // search falls through and prints OLDER[pass].
    add_action("do_newer", "order");
    add_action("do_viacommand", "viacommand");
    add_action("do_cmds", "cmds");
    add_action("do_ipname", "ipname");
    add_action("do_resolve", "resolve");
    write("HELLO\n");
}

// Returning 1 means the input is dealt with, a string replaces it and 0 leaves it as typed. On
// telnet, "hi" becomes "echo rewritten", which do_echo answers with ECHO[rewritten].
mixed process_input(mixed what) {
    if (port_kind == 2) {
        receive(what);
        write("bin\n");
        return 1;
    }
    if (port_kind == 3) {
        write("ASCII[" + what + "]\n");
        return 1;
    }
    if (port_kind == 4) {
        write(sprintf("MUD%O", what));
        return 1;
    }
    if (what == "hi")
        return "echo rewritten";
    return 0;
}

void write_prompt() {
    write(name == "prompty" ? "PROMPT> " : "> ");
}

void terminal_type(string t) { write("TT[" + t + "]\n"); }

void window_size(int w, int h) { write("WS[" + w + "x" + h + "]\n"); }

void mxp_enable() { write("MXP ON[" + has_mxp(this_object()) + "]\n"); }

int mxp_tag(string tag) {
    write("TAG[" + tag + "]\n");
    return 1;
}

void telnet_suboption(string s) { write("SUBOPT[" + s + "]\n"); }

void receive_snoop(string text) { receive("%" + text); }

int query_kind() { return port_kind; }

// Asks the other users for their kind so that only telnet connections get the text, and skips this
// object, whose own connection is gone.
void net_dead() {
    foreach (object u in users())
        if (u != this_object() && u->query_kind() == 1)
            tell_object(u, "NETDEAD[" + name + "]\n");
}
