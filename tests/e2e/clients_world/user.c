// user.c - one connection of the mud-client options test world.  It logs
// in with a name prompt, reports every apply of the options as a line of
// text and has verbs that send GMCP, show the agreed options, exec into
// a fresh body and print a lot of text.

string name;

// Both logon and set_name call this, because actions are added per object and a body made by
// do_become does not go through logon. enable_commands comes first, since add_action needs an
// object that can take commands.
void setup_verbs() {
    enable_commands();
    add_action("do_send", "send");
    add_action("do_sendbad", "sendbad");
    add_action("do_big", "big");
    add_action("do_opts", "opts");
    add_action("do_lines", "lines");
    add_action("do_ask", "ask");
    add_action("do_become", "become");
    add_action("do_quit", "quit");
}

int do_quit(string arg) {
    write("Bye\n");
    destruct(this_object());
    return 1;
}

void logon() {
    setup_verbs();
    write("Name: ");
    input_to("got_name");
}

void got_name(string s) {
    name = s;
    write("Hello " + s + "\n");
}

// Test.Quiet gives no answer and Test.Echo answers over GMCP alone; other packages come back as
// text, with save_variable turning the value into a string.
void gmcp(string package, mixed value) {
    if (package == "Test.Quiet")
        return;
    if (package == "Test.Echo") {
        send_gmcp(this_object(), "Test.Echoed", value);
        return;
    }
    write("GMCP[" + package + "][" + save_variable(value) + "]\n");
}

void terminal_type(string t) { write("TT[" + t + "]\n"); }
void window_size(int w, int h) { write("WS[" + w + "x" + h + "]\n"); }

int do_send(string arg) {
    mixed v;
    string pkg, text;
    // The split is at the first space, so "Test.A ({1,2,})" sends package Test.A with an array;
    // without a space the whole argument is a package with no value.
    if (!arg || sscanf(arg, "%s %s", pkg, text) != 2) {
        write("SENT[" + send_gmcp(this_object(), arg ? arg : "Core.Ping") + "]\n");
        return 1;
    }
    v = restore_variable(text);
    write("SENT[" + send_gmcp(this_object(), pkg, v) + "]\n");
    return 1;
}

int do_sendbad(string arg) {
    // catch gives 0 when nothing was raised, which prints as none.
    mixed err = catch(send_gmcp(this_object(), "Test.Bad", ({ 1, this_object() })));
    write("BAD[" + (err ? err : "none") + "]\n");
    err = catch(send_gmcp(this_object(), "Test.Bad", ([ 1 : 2 ])));
    write("BAD[" + (err ? err : "none") + "]\n");
    return 1;
}

int do_big(string arg) {
    string s = "x";
    mixed *a = ({ });
    int i;
    // Ten doublings make 1024 characters, cut to 1000; sixty copies then put 60,000 characters in
    // one message.
    for (i = 0; i < 10; i++)
        s += s;
    s = s[0..999];
    for (i = 0; i < 60; i++)
        a += ({ s });
    write("SENT[" + send_gmcp(this_object(), "Test.Big", a) + "]\n");
    return 1;
}

int do_opts(string arg) {
    mapping m = telnet_options(this_object());
    // The fixed list keeps the output in a stable order, which walking the mapping would not
    // promise.
    string *k = ({ "binary_in", "binary_out", "client", "eor", "gmcp", "height", "mccp",
                   "mssp", "mtts", "terminal", "utf8", "width" });
    int i;
    if (!m) {
        write("OPTS[none]\n");
        return 1;
    }
    write("OPTS");
    for (i = 0; i < sizeof(k); i++)
        write(" " + k[i] + "=" + m[k[i]]);
    write("\n");
    return 1;
}

int do_lines(string arg) {
    int i, n;
    sscanf(arg, "%d", n);
    for (i = 0; i < n; i++)
        write("line " + i + " of the room text that every client reads\n");
    write("LINES DONE\n");
    return 1;
}

int do_ask(string arg) {
    write("Secret: ");
    input_to("got_secret", 1);
    return 1;
}

void got_secret(string s) { write("GOT[" + s + "]\n"); }

int do_become(string arg) {
    object body = clone_object("/user");
    // The connection moves first, so that the greeting in set_name reaches the client and destruct
    // does not close the connection along with the old object.
    exec(body, this_object());
    body->set_name(name);
    destruct(this_object());
    return 1;
}

void set_name(string s) {
    name = s;
    setup_verbs();
    write("BODY " + s + "\n");
}
