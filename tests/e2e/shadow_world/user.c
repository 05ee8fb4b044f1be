// user.c - a connection of the shadow test world.
object mask;
object *layers = ({ });
string own = "";

// Text offered to the user object itself keeps out of the connection.
void catch_tell(string text) { own += text; }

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

// "layer TAG MODE" puts a /layer in front of the user, "plain" a shadow
// without catch_tell; "peel" takes them all off, outermost first, and
// shows what each kept and what the user's own catch_tell got.
int do_layer(string arg) {
    string t, m;
    object l = clone_object("/layer");
    sscanf(arg, "%s %s", t, m);
    write("LAYERED[" + t + "]\n");
    layers += ({ l });
    l->wear(this_object(), t, m);
    return 1;
}

int do_plain(string arg) {
    object l = clone_object("/plain_layer");
    write("PLAIN\n");
    layers += ({ l });
    l->wear_plain(this_object());
    return 1;
}

int do_peel(string arg) {
    string text = "";
    for (int i = sizeof(layers) - 1; i >= 0; i--) {
        text += layers[i]->report();
        remove_shadow(layers[i]);
        destruct(layers[i]);
    }
    layers = ({ });
    write("PEELED[" + text + "]OWN[" + own + "]END\n");
    return 1;
}

void logon() {
    enable_commands();
    add_action("do_echo", "echo");
    add_action("do_disguise", "disguise");
    add_action("do_reveal", "reveal");
    add_action("do_who", "who");
    add_action("do_drop", "drop");
    add_action("do_layer", "layer");
    add_action("do_plain", "plain");
    add_action("do_peel", "peel");
    write("HELLO\n");
}
