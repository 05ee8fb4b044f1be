// player.c - the body of a character: its commands, and what it hears.
//
// Every command goes through one action with the empty verb, which
// dispatches on the verb typed; a direction that is an exit of the room
// walks there.

string name;
int admin;
int link_dead;

mapping aliases = ([ "n": "north", "s": "south", "e": "east", "w": "west",
                     "u": "up", "d": "down", "l": "look" ]);

string query_name() { return name; }
int query_admin() { return admin; }

void setup(string who, int is_admin) {
    name = who;
    admin = is_admin;
    enable_commands();
    set_living_name(name);
    add_action("command_hook", "");
}

string cap() { return cap_name(name); }

void look() {
    object env = environment();
    if (!env) {
        write("You float in nothingness.\n");
        return;
    }
    write(env->query_short() + "\n" + env->query_long());
    write("Exits: " + env->exit_text() + ".\n");
    foreach (object ob in all_inventory(env)) {
        if (ob == this_object())
            continue;
        if (ob->query_name())
            write(cap_name(ob->query_name()) + " is here" +
                  (interactive(ob) ? "" : ", staring blankly") + ".\n");
    }
}

void move_player(string dest, string how) {
    object env = environment();
    if (env)
        say(cap() + " leaves.\n");
    move_object(dest);
    say(cap() + " " + how + ".\n");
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

void who() {
    write("Players in the world:\n");
    foreach (object u in users()) {
        string n = u->query_name();
        if (n)
            write("  " + cap_name(n) + (u->query_admin() ? " (administrator)" : "") + "\n");
    }
}

void help() {
    write("Commands: look, say <text>, emote <text>, tell <who> <text>, who,\n"
          "go <direction> or just the direction (n, s, e, w, u, d), quit.\n");
    if (admin)
        write("As administrator: snoop [who], shutdown.\n");
}

void quit() {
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
    say(cap() + " has lost the link.\n");
}

void reconnected() {
    link_dead = 0;
    write("You are back.\n");
    say(cap() + " is back.\n");
    look();
}
