// player.c - the body of a character: what it hears, how it moves, and
// the dispatch of what its player types to one command file each.
//
// Every command goes through one action with the empty verb.  The verb is
// lower-cased; ' is say and : is emote; n, s, e, w, u, d and the exits of
// the room walk; anything else is looked up in /cmds/player/ (and, for
// the administrator, /cmds/admin/), where an unambiguous beginning of a
// command's name is enough.  The master decides whether a command file
// may run for this body.
//
// The character is kept in /data/player_<name>.o with save_object: its
// name, where it was, its title, how often it came into the world and
// whether it sees colour.
// The body saves on every move, on a lost link and on quitting, and a new
// body restores the character and goes back to where it was.
//
// Texts for the player may carry colour tokens ("%^BOLD%^"): colourize()
// turns them into terminal codes with terminal_colour when colour is on
// and drops them when it is off.  Text a player typed has its token marks
// broken up (typed()), so that nobody colours another player's screen.

inherit "/std/living";
#include <world.h>

#define SAVE_PREFIX "/data/player_"
#define TITLE_MAX 30

string location;
string title;
int logins;
int colour;                     // 1: colour tokens become terminal codes

// Not saved: the rank comes from the accounts at each login.
static int admin;
static int link_dead_since;     // time() the link was lost, 0 while connected
static int quiet_link_loss;     // 1 while a new login takes this body over

static mapping aliases = ([ "n": "north", "s": "south", "e": "east", "w": "west",
                            "u": "up", "d": "down", "ne": "northeast",
                            "nw": "northwest", "se": "southeast", "sw": "southwest",
                            "l": "look", "i": "inventory", "x": "examine" ]);
static string *directions = ({ "north", "south", "east", "west", "up", "down",
                               "northeast", "northwest", "southeast", "southwest" });

string query_title() { return title; }
int query_admin() { return admin; }
int query_logins() { return logins; }
string query_location() { return location; }

// Seconds since the link was lost, or 0 while a player is connected.
int query_link_dead() {
    if (!link_dead_since || interactive(this_object()))
        return 0;
    return time() - link_dead_since + 1;
}

string cap() { return cap_name(name); }

int query_colour() { return colour; }

// The terminal codes of the colour tokens.
static mapping codes;
mapping colour_codes() {
    if (!codes) {
        string esc = sprintf("%c", 27);
        codes = ([ "RESET": esc + "[0m", "BOLD": esc + "[1m", "RED": esc + "[31m",
                   "GREEN": esc + "[32m", "YELLOW": esc + "[33m", "BLUE": esc + "[34m",
                   "MAGENTA": esc + "[35m", "CYAN": esc + "[36m" ]);
    }
    return codes;
}

// The text as this player sees it: its colour tokens as terminal codes,
// or without them.
string colourize(string text) {
    string plain = "";
    mapping m = colour_codes();
    if (colour)
        return terminal_colour(text, m);
    foreach (string piece in explode(text, "%^"))
        if (!m[piece])
            plain += piece;
    return plain;
}

// A message from elsewhere in the world, in this player's colours.
void hear(string text) { tell_object(this_object(), colourize(text)); }

string query_long() {
    return query_cap_name() + (title ? " " + title : "") + ".\n" +
           (interactive(this_object()) ? "" : "The eyes stare blankly: the link is lost.\n");
}

// 1 when the caller is one of the world's commands or its own code.
private int trusted_caller() {
    object p = previous_object();
    string f;
    if (!p || p == this_object())
        return 1;
    f = file_name(p);
    return f[0..5] == "/cmds/" || f[0..7] == "/secure/" || f[0..7] == "/daemon/";
}

// 1 when the saved location names a room the character may return to.
int returnable(string where) {
    return where && where[0..5] == "/room/" && where != VOID_ROOM;
}

// Writes the character to its save file: 1 when it is on disk.  A failed
// save (save_object answers 0 when its write failed, and raises an error
// when it cannot start) leaves the last good save in place; the player is
// told and the log says so.
int save_me() {
    object env = environment();
    int written;
    if (!name)
        return 0;
    if (env && returnable(file_name(env)))
        location = file_name(env);
    if (catch (written = save_object(SAVE_PREFIX + name)) || !written) {
        log_line("player: the character " + name + " could not be saved\n");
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
    // The administrator edits the world's files with the whole editor.
    if (admin)
        catch (enable_wizard());
    logins++;
    enable_commands();
    set_living_name(name);
    add_action("command_hook", "");
    return 1;
}

// GMCP for clients that agreed to it (send_gmcp does nothing for the
// others): the room after every move, so that a client can draw its map.
void send_room_info() {
    object env = environment();
    if (env)
        send_gmcp(this_object(), "Room.Info", ([ "id": file_name(env),
                                                 "name": env->query_short(),
                                                 "exits": env->query_exits() ]));
}

// A client's GMCP messages: Core.Ping is answered, the rest is ignored.
void gmcp(string package, mixed value) {
    if (package == "Core.Ping")
        send_gmcp(this_object(), "Core.Ping");
}

void look() {
    object env = environment();
    if (!env) {
        tell_object(this_object(), "You float in nothingness.\n");
        return;
    }
    tell_object(this_object(), colourize(env->describe(this_object())));
}


// Moves the body to `dest` and looks around.  A body that is not yet
// anywhere is coming into the world: it goes back to where the character
// was last, when that is a room that still loads.
void move_player(mixed dest, string how) {
    object env = environment();
    if (!trusted_caller())
        return;
    if (env)
        tell_here(query_cap_name() + " leaves.\n");
    if (env || !returnable(location) || catch (move_object(location)))
        move_object(dest);
    tell_here(query_cap_name() + " " + how + ".\n");
    save_me();
    if (!env)
        send_gmcp(this_object(), "Char.Name", ([ "name": query_name(),
                                                 "fullname": query_cap_name() +
                                                             (title ? " " + title : "") ]));
    look();
    send_room_info();
}

void set_title(string text) {
    if (!trusted_caller())
        return;
    // Titles show in other players' rooms: their token marks are broken.
    title = text ? typed(text)[0..TITLE_MAX - 1] : 0;
}

void set_colour(int on) {
    if (!trusted_caller())
        return;
    colour = on ? 1 : 0;
}

// Leaves the world: saved, and the body goes.  `told` is what the player
// reads last, `how` what the room hears (0 for the usual texts).
varargs void quit(string told, string how) {
    if (!trusted_caller())
        return;
    save_me();
    tell_object(this_object(), told ? told : "Goodbye, " + cap() + ".\n");
    tell_here(query_cap_name() + " " + (how ? how : "leaves the world") + ".\n");
    destruct(this_object());
}

// Runs the command file `file` with `arg`, when the master lets it run
// for this body.
private int run(string file, string arg) {
    if (!MASTER_OB->valid_command(file, this_object()))
        return 0;
    return file->main(arg);
}

int command_hook(string arg) {
    string verb = query_verb(), typed_verb = verb, line;
    string *fits;
    object env = environment();
    string file;
    if (this_player() != this_object() || !verb)
        return 0;
    line = arg ? verb + " " + arg : verb;
    if (line[0] == '\'')
        return run(PLAYER_CMDS "say", trim(line[1..]));
    if (line[0] == ':')
        return run(PLAYER_CMDS "emote", trim(line[1..]));
    verb = lower_text(verb);
    if (aliases[verb])
        verb = aliases[verb];
    if (!arg && (member_array(verb, directions) >= 0 || (env && env->query_exit(verb))))
        return run(PLAYER_CMDS "go", verb);
    file = CMD_D->resolve(verb, admin);
    if (file)
        return run(file, arg);
    fits = CMD_D->candidates(verb, admin);
    if (sizeof(fits) > 1) {
        notify_fail("\"" + verb + "\" could be " + list_text(fits, "or") + ".\n");
        return 0;
    }
    // The verbs that things here add ("wear" of the mask), in lower case;
    // when none takes it, command() has told the player already.
    if (verb != typed_verb) {
        command(arg ? verb + " " + arg : verb);
        return 1;
    }
    return 0;
}

void receive_snoop(string text) {
    tell_object(this_object(), "%" + text);
}

void net_dead() {
    link_dead_since = time();
    save_me();
    if (!quiet_link_loss)
        tell_here(query_cap_name() + " has lost the link.\n");
}

void reconnected() {
    int quiet = quiet_link_loss;
    link_dead_since = 0;
    quiet_link_loss = 0;
    tell_object(this_object(), quiet ? "You take over your character.\n" : "You are back.\n");
    if (!quiet)
        tell_here(query_cap_name() + " is back.\n");
    look();
    send_room_info();
}

// A new login of this character, past its password, takes the body over:
// the old connection is told and closed.  Only a login for this very
// character may ask.  1 when the body is free for it.
int release_link(object login) {
    if (!login || login != previous_object() || file_name(login)[0..13] != "/secure/login#" ||
        login->query_login_name() != name || !interactive(login))
        return 0;
    if (!interactive(this_object()))
        return 1;
    tell_object(this_object(), "Someone has logged in as " + cap() + " from " +
                query_ip_number(login) + ": this connection is closed.\n");
    quiet_link_loss = 1;
    remove_interactive(this_object());
    return !interactive(this_object());
}
