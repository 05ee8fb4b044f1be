// login.c - the object a new connection first belongs to: asks for a
// name and a password (typed with echo off), creates new characters and
// hands the connection to the character's body.
//
// Every step checks again, at the moment it acts, what an earlier step
// found: while this login waits for its player, another one may take the
// name, and then the player is asked for that character's password.  A
// wrong password costs a wait that grows with each one; lines typed during
// the wait are not tried.  /secure/login_guard refuses a name or an
// address after too many wrong passwords.  Only the driver's logon()
// starts a login, and the steps are static: nothing but input_to and
// call_out reaches them.

inherit "/secure/password";
#include <accounts.h>
#define ACCOUNTS "/secure/accounts"
#define GUARD "/secure/login_guard"
#define PLAYER "/obj/player"
#include <world.h>
#define BANS "/secure/bans"
#define START START_ROOM
#define TIME_OUT 300
#define TRIES 3
#define WAIT_STEP 1     // seconds of wait after the first wrong password

string name;
string first_password;
int tries;
int prompt_open;        // 0 while the wait after a wrong password runs
object body;            // the body this login hands its connection to

static void ask_name();
static void ask_password();
static void enter_world(int fresh);

// Returning 0 makes the player's who() leave out connections still logging in.
string query_name() { return 0; }

// For the body being set up: which login is handing it a connection, and
// for which character.
object query_body() { return body; }
string query_login_name() { return name; }

static string address() { return query_ip_number(this_object()); }

// Says `text` and closes the connection.
static void leave(string text) {
    write(text);
    destruct(this_object());
}

// 1 while the accounts can be used; otherwise the player is told and the
// connection closed.
static int accounts_open() {
    if (ACCOUNTS->ready())
        return 1;
    leave("The accounts of this world cannot be read just now, so no one can log in.\n"
          "Please come back later.\n");
    return 0;
}

// 1 unless the name or the address had too many wrong passwords lately;
// otherwise the player is told and the connection closed.
static int not_refused() {
    string why = GUARD->refusal(name, address());
    if (!why)
        return 1;
    leave(why);
    return 0;
}

// The driver calls it for the new connection; a call from anywhere else
// (the login would take over that caller's input) does nothing.
void logon() {
    if (this_player() != this_object() || !interactive(this_object()))
        return;
    write("\nWelcome to the Kestrin default world.\n\n");
    if (BANS->banned_address(address())) {
        leave("Your address is banned from this world.\n");
        return;
    }
    if (!accounts_open() || !not_refused())
        return;
    call_out("time_out", TIME_OUT);
    ask_name();
}

static void time_out() {
    leave("\nTime is up.  Come back soon.\n");
}

static void ask_name() {
    name = 0;
    write("By what name do you wish to be known? ");
    input_to("got_name");
}

static void got_name(string text) {
    text = lower_text(trim(text));
    if (!text || text == "") {
        leave("Come back soon.\n");
        return;
    }
    if (!valid_name(text)) {
        write("Names are 3 to 12 letters, a to z.\n");
        ask_name();
        return;
    }
    if (!accounts_open())
        return;
    if (BANS->banned_name(text)) {
        leave("The name " + cap_name(text) + " is banned from this world.\n");
        return;
    }
    name = text;
    if (ACCOUNTS->exists(name)) {
        ask_password();
        return;
    }
    write("A new character.  Choose a password: ");
    input_to("new_password", 1);
}

// Asks for the password of the existing character `name`.
static void ask_password() {
    if (!not_refused())
        return;
    prompt_open = 1;
    write("Password: ");
    input_to("got_password", 1);
}

static void reopen() {
    prompt_open = 1;
    write("Password: ");
}

static void got_password(string text) {
    int delay;
    write("\n");
    if (!prompt_open) {
        write("Too soon: wait for the password prompt.\n");
        input_to("got_password", 1);
        return;
    }
    if (!accounts_open() || !not_refused())
        return;
    if (!ACCOUNTS->exists(name)) {
        write("There is no character called " + cap_name(name) + " any more.\n");
        ask_name();
        return;
    }
    if (check_password(text, ACCOUNTS->query_hash(name))) {
        GUARD->succeeded(name);
        enter_world(0);
        return;
    }
    GUARD->failed(name, address());
    if (++tries >= TRIES) {
        leave("Wrong password.  Goodbye.\n");
        return;
    }
    delay = tries * WAIT_STEP;
    printf("Wrong password.  You may try again in %d %s.\n", delay,
           delay == 1 ? "second" : "seconds");
    prompt_open = 0;
    input_to("got_password", 1);
    call_out("reopen", delay);
}

// 1 when another login created the character `name` while this one was
// choosing a password for it; the player is then asked for that
// character's password.
static int taken_meanwhile() {
    if (!ACCOUNTS->exists(name))
        return 0;
    first_password = 0;
    write("Someone has just created " + cap_name(name) +
          ".  If that is you, type its password.\n");
    ask_password();
    return 1;
}

static void new_password(string text) {
    write("\n");
    if (!accounts_open() || taken_meanwhile())
        return;
    if (!text || text == "") {
        write("An empty password will not do.  Choose a password: ");
        input_to("new_password", 1);
        return;
    }
    first_password = text;
    write("Type it again: ");
    input_to("confirm_password", 1);
}

static void confirm_password(string text) {
    write("\n");
    if (text != first_password) {
        first_password = 0;
        write("The two did not match.  Choose a password: ");
        input_to("new_password", 1);
        return;
    }
    first_password = 0;
    if (!accounts_open() || taken_meanwhile())
        return;
    switch (ACCOUNTS->create_account(name, hash_password(text))) {
    case ACCOUNT_MADE:
        break;
    case ACCOUNT_TAKEN:
        if (!taken_meanwhile())
            ask_name();
        return;
    case ACCOUNT_NOT_STORED:
        write("Your character could not be stored, so it was not created.  "
              "Please try again later.\n");
        ask_name();
        return;
    default:
        if (accounts_open())
            ask_name();
        return;
    }
    if (ACCOUNTS->query_admin(name))
        write("You are the first character: you administer this world.\n");
    enter_world(1);
}

// Hands the connection to the character's body: an existing body whose
// link was lost, or a new one.  `fresh` when the account was just created.
static void enter_world(int fresh) {
    object old;
    if (!accounts_open())
        return;
    if (!ACCOUNTS->exists(name)) {
        write("There is no character called " + cap_name(name) + " any more.\n");
        ask_name();
        return;
    }
    // A body for a character just created, or an object that is not a
    // body, is nobody's to enter.
    old = find_player(name);
    if (old && (fresh || file_name(old)[0..11] != "/obj/player#")) {
        log_line("login: " + file_name(old) + " holds the name " + name + "\n");
        leave("That name is in use.  Goodbye.\n");
        return;
    }
    // A character still playing on another connection (one that hung,
    // perhaps) is taken over: its old connection is told and closed.
    if (old && interactive(old) && !old->release_link(this_object())) {
        leave("You are already playing.  Goodbye.\n");
        return;
    }
    if (old && (!interactive(this_object()) || interactive(old))) {
        if (interactive(this_object()))
            leave("Something went wrong.  Goodbye.\n");
        return;
    }
    remove_call_out("time_out");
    if (old) {
        exec(old, this_object());
        old->reconnected();
        destruct(this_object());
        return;
    }
    body = clone_object(PLAYER);
    exec(body, this_object());
    if (!body->setup(name, this_object())) {
        log_line("login: the body for " + name + " could not be set up\n");
        tell_object(body, "Something went wrong.  Goodbye.\n");
        destruct(body);
        destruct(this_object());
        return;
    }
    body->move_player(START, "arrives");
    write("Type \"help\" for the commands.\n");
    destruct(this_object());
}
