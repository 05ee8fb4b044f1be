// player.c - the body of a character: its commands, and what it hears.
//
// Every command goes through one action with the empty verb, which
// dispatches on the verb typed; a direction that is an exit of the room
// walks there.
//
// The character is kept in /data/player_<name>.o with save_object: where
// it was, its title and how often it came into the world.  The body
// saves on every move, on a lost link and on quitting, and a new body
// restores the character and goes back to where it was.

#define SAVE_PREFIX "/data/player_"
#define TITLE_MAX 30

string name;
string location;
string title;
int logins;

// Not saved: the rank comes from the accounts at each login.
static int admin;
static int link_dead;
static mapping aliases = ([ "n": "north", "s": "south", "e": "east", "w": "west",
                            "u": "up", "d": "down", "l": "look" ]);

string query_name() { return name; }
string query_title() { return title; }
int query_admin() { return admin; }
int query_logins() { return logins; }
string query_location() { return location; }

string cap() { return cap_name(name); }

// Writes the character to its save file: 1 when it is on disk.  A failed
// save (save_object answers 0 when its write failed, and raises an error
// when it cannot start) leaves the last good save in place; the player is
// told and the log says so.
int save_me() {
    object env = environment();
    int written;
    if (!name)
        return 0;
    if (env)
        location = file_name(env);
    if (catch (written = save_object(SAVE_PREFIX + name)) || !written) {
        debug_message("player: the character " + name + " could not be saved\n");
        tell_object(this_object(), "Your character could not be saved.\n");
        return 0;
    }
    return 1;
}

// Reads the character back; a missing or damaged save file gives a
// character that starts afresh.
private void restore_me(string who) {
    if (catch (restore_object(SAVE_PREFIX + who)) || name != who) {
        location = 0;
        title = 0;
        logins = 0;
    }
    name = who;
}

// Makes this body the character `who`.  Only the login object that is
// handing its connection to this body may do it: it names itself, and it
// names this body and this character when asked.  The rank comes from the
// accounts, never from the caller.  Answers 1 when the body is set up.
int setup(string who, object login) {
    if (name || !who || !login || file_name(login)[0..13] != "/secure/login#" ||
        login->query_body() != this_object() || login->query_login_name() != who)
        return 0;
    restore_me(who);
    admin = "/secure/accounts"->query_admin(who);
    logins++;
    enable_commands();
    set_living_name(name);
    add_action("command_hook", "");
    return 1;
}

void look() {
    object env = environment();
    if (!env) {
        write("You float in nothingness.\n");
        return;
    }
    write(env->describe(this_object()));
}

// 1 when the saved location names a room the character may return to.
int returnable(string where) {
    return where && where[0..5] == "/room/";
}

// Moves the body to `dest` and looks around.  A body that is not yet
// anywhere is coming into the world: it goes back to where the character
// was last, when that is a room that still loads.
void move_player(string dest, string how) {
    object env = environment();
    if (env)
        say(cap() + " leaves.\n");
    if (env || !returnable(location) || catch (move_object(location)))
        move_object(dest);
    say(cap() + " " + how + ".\n");
    save_me();
    look();
}

int go(string dir) {
    object env = environment();
    string dest;
    if (!dir) {
        notify_fail("Go where?\n");
        return 0;
    }
    if (aliases[dir])
        dir = aliases[dir];
    dest = env ? env->query_exit(dir) : 0;
    if (!dest) {
        notify_fail("You cannot go " + dir + ".\n");
        return 0;
    }
    move_player(dest, "arrives");
    return 1;
}

int do_say(string text) {
    if (!text) {
        notify_fail("Say what?\n");
        return 0;
    }
    write("You say: " + text + "\n");
    say(cap() + " says: " + text + "\n");
    return 1;
}

int do_emote(string text) {
    if (!text) {
        notify_fail("Emote what?\n");
        return 0;
    }
    write(cap() + " " + text + "\n");
    say(cap() + " " + text + "\n");
    return 1;
}

int do_tell(string arg) {
    string who, text;
    object target;
    if (!arg || sscanf(arg, "%s %s", who, text) != 2) {
        notify_fail("Tell whom what?\n");
        return 0;
    }
    target = find_player(who);
    if (!target) {
        notify_fail("No one called " + who + " is here.\n");
        return 0;
    }
    tell_object(target, cap() + " tells you: " + text + "\n");
    write("You tell " + cap_name(who) + ": " + text + "\n");
    return 1;
}

// Idle time in its largest whole unit: "12s", "5m", "3h", "2d".
string idle_text(int secs) {
    if (secs < 60)
        return sprintf("%ds", secs);
    if (secs < 3600)
        return sprintf("%dm", secs / 60);
    if (secs < 86400)
        return sprintf("%dh", secs / 3600);
    return sprintf("%dd", secs / 86400);
}

#define WHO_ROW "%-30.30s %-5s %5s  %s\n"

// A table of the players connected: name and title, rank, idle time and
// the room they are in.
void who() {
    int count = 0;
    printf(WHO_ROW, "Name", "Rank", "Idle", "Where");
    printf("%'-'72s\n", "");
    foreach (object u in users()) {
        string n = u->query_name();
        string t;
        object env;
        if (!n)
            continue;
        t = u->query_title();
        env = environment(u);
        printf(WHO_ROW, cap_name(n) + (t ? " " + t : ""),
               u->query_admin() ? "admin" : "", idle_text(query_idle(u)),
               env ? env->query_short() : "nowhere");
        count++;
    }
    printf("%d %s in the world.\n", count, count == 1 ? "player" : "players");
}

#define HELP_ROW "  %-18s %s\n"

// The commands, one a line, with what they do.
void help() {
    mixed *rows = ({
        ({ "look", "the room, its exits and who is here" }),
        ({ "say <text>", "speak to everyone in the room" }),
        ({ "emote <text>", "show an action: emote waves" }),
        ({ "tell <who> <text>", "speak to one player anywhere" }),
        ({ "who", "the players in the world" }),
        ({ "go <direction>", "walk; or just n, s, e, w, u, d" }),
        ({ "title [text]", "set or clear your title" }),
        ({ "score", "your character" }),
        ({ "quit", "leave the world; you come back where you left" }),
    });
    write("Commands:\n");
    foreach (mixed *row in rows)
        printf(HELP_ROW, row[0], row[1]);
    if (admin) {
        write("As administrator:\n");
        printf(HELP_ROW, "snoop [who]", "watch a player, or stop");
        printf(HELP_ROW, "shutdown", "end the world");
    }
}

int do_title(string text) {
    if (!text) {
        title = 0;
        write("Your title is cleared.\n");
    } else {
        title = text[0..TITLE_MAX - 1];
        printf("You are now %s %s.\n", cap(), title);
    }
    save_me();
    return 1;
}

#define SCORE_ROW "  %-8s %s\n"

// What is kept of the character.
void score() {
    object env = environment();
    printf(SCORE_ROW, "Name:", cap() + (title ? " " + title : ""));
    printf(SCORE_ROW, "Rank:", admin ? "administrator" : "player");
    printf(SCORE_ROW, "Visits:", sprintf("%d", logins));
    printf(SCORE_ROW, "Where:", env ? env->query_short() : "nowhere");
}

void quit() {
    save_me();
    write("Goodbye, " + cap() + ".\n");
    say(cap() + " leaves the world.\n");
    destruct(this_object());
}

int snoop_cmd(string who) {
    object target;
    if (!admin)
        return 0;
    if (!who) {
        snoop(this_object());
        write("You stop snooping.\n");
        return 1;
    }
    target = find_player(who);
    if (!target || !snoop(this_object(), target)) {
        write("You cannot snoop " + who + ".\n");
        return 1;
    }
    write("You are snooping " + cap_name(who) + ".\n");
    return 1;
}

int command_hook(string arg) {
    string verb = query_verb();
    object env = environment();
    if (aliases[verb])
        verb = aliases[verb];
    switch (verb) {
    case "look": look(); return 1;
    case "say": return do_say(arg);
    case "emote": return do_emote(arg);
    case "tell": return do_tell(arg);
    case "who": who(); return 1;
    case "help": help(); return 1;
    case "title": return do_title(arg);
    case "score": score(); return 1;
    case "go": return go(arg);
    case "quit": quit(); return 1;
    case "snoop": return snoop_cmd(arg);
    case "shutdown":
        if (!admin)
            return 0;
        shout(cap() + " shuts the world down.\n");
        shutdown(0);
        return 1;
    }
    if (!arg && env && env->query_exit(verb))
        return go(verb);
    return 0;
}

void receive_snoop(string text) {
    tell_object(this_object(), "%" + text);
}

void net_dead() {
    link_dead = 1;
    save_me();
    say(cap() + " has lost the link.\n");
}

void reconnected() {
    link_dead = 0;
    write("You are back.\n");
    say(cap() + " is back.\n");
    look();
}
