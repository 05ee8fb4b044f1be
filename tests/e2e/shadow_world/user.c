// user.c - a connection of the shadow test world.
object mask;

string query_name() { return "plain user"; }

int do_echo(string arg) {
    write("ECHO[" + arg + "]\n");
    return 1;
}

int do_disguise(string arg) {
    mask = clone_object("/disguise");
    write("DISGUISING\n");   // from here on the disguise hears it all
    if (!mask->wear(this_object()))
        write("REFUSED\n");
    return 1;
}

int do_reveal(string arg) {
    mask->reveal();
    return 1;
}

int do_who(string arg) {
    write("NAME[" + this_object()->query_name() + "]\n");
    return 1;
}

int do_drop(string arg) {
    destruct(mask);
    write("DROPPED\n");
    return 1;
}

void logon() {
    enable_commands();
    add_action("do_echo", "echo");
    add_action("do_disguise", "disguise");
    add_action("do_reveal", "reveal");
    add_action("do_who", "who");
    add_action("do_drop", "drop");
    write("HELLO\n");
}
