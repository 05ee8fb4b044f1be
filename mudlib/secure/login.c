// login.c - the object a new connection first belongs to: asks for a
// name and a password (typed with echo off), creates new characters and
// hands the connection to the character's body.

inherit "/secure/password";
#define ACCOUNTS "/secure/accounts"
#define PLAYER "/obj/player"
#define START "/room/square"

string name;
// Holds the typed password only between the two prompts; confirm_password() clears it whether or
// not they match.
string first_password;
int tries;

void enter_world();

// Starts a chain in which each prompt uses input_to() to name the function that receives the next
// line. The 300 seconds cover the whole dialogue, not each prompt.
void logon() {
    write("\nWelcome to the Kestrin default world.\n\n");
    write("By what name do you wish to be known? ");
    input_to("got_name");
    call_out("time_out", 300);
}

void time_out() {
    write("\nTime is up.  Come back soon.\n");
    destruct(this_object());
}

void got_name(string text) {
    if (!text || text == "") {
        write("Come back soon.\n");
        destruct(this_object());
        return;
    }
    if (!valid_name(text)) {
        write("Names are 3 to 12 lower-case letters.\n");
        write("By what name do you wish to be known? ");
        input_to("got_name");
        return;
    }
    name = text;
    if (ACCOUNTS->exists(name)) {
        write("Password: ");
        // The 1 turns echo off for the typed line, which is why the password handlers begin by
        // writing a newline.
        input_to("got_password", 1);
        return;
    }
    write("A new character.  Choose a password: ");
    input_to("new_password", 1);
}

void got_password(string text) {
    write("\n");
    if (!check_password(text, ACCOUNTS->query_hash(name))) {
        // Two wrong passwords lead to a new prompt; the third ends the connection.
        if (++tries >= 3) {
            write("Wrong password.  Goodbye.\n");
            destruct(this_object());
            return;
        }
        write("Wrong password.\nPassword: ");
        input_to("got_password", 1);
        return;
    }
    enter_world();
}

void new_password(string text) {
    write("\n");
    if (!text || text == "") {
        write("An empty password will not do.  Choose a password: ");
        input_to("new_password", 1);
        return;
    }
    first_password = text;
    write("Type it again: ");
    input_to("confirm_password", 1);
}

void confirm_password(string text) {
    write("\n");
    if (text != first_password) {
        first_password = 0;
        write("The two did not match.  Choose a password: ");
        input_to("new_password", 1);
        return;
    }
    first_password = 0;
    ACCOUNTS->create_account(name, hash_password(text));
    // Has to follow create_account(), which makes the first account the administrator.
    if (ACCOUNTS->query_admin(name))
        write("You are the first character: you administer this world.\n");
    enter_world();
}

// Hands the connection to the character's body: an existing body whose
// link was lost, or a new one.
void enter_world() {
    object body = find_player(name);
    // Cancelled before any branch, so the login timeout cannot strike once a body takes over.
    remove_call_out("time_out");
    if (body && !interactive(body)) {
        // The connection moves first, so destructing this object afterwards does not drop the
        // player.
        exec(body, this_object());
        body->reconnected();
        destruct(this_object());
        return;
    }
    if (body) {
        write("You are already playing.  Goodbye.\n");
        destruct(this_object());
        return;
    }
    body = clone_object(PLAYER);
    exec(body, this_object());
    // setup() must come before move_player(): it restores the saved location, which takes
    // precedence over START if it is a room that still loads.
    body->setup(name, ACCOUNTS->query_admin(name));
    body->move_player(START, "arrives");
    write("Type \"help\" for the commands.\n");
    destruct(this_object());
}

// Returning 0 makes the player's who() leave out connections still logging in.
string query_name() { return 0; }
