// player.c - one connection of the fault-injection world.  A player has a
// name, a generation that each save raises, and a payload derived from
// the generation (so that a save file holding parts of two saves shows):
//   name <who>      become <who>, restoring /data/p_<who>.o
//   save            raise the generation and save: "SAVED <gen> <result>"
//                   or "SAVE FAILED <gen> <why>"
//   bump            raise the generation without saving: "BUMPED <gen>"
//   size <n>        the payload's length from now on
//   show            "SHOW <name> <gen> <payload length> <consistent>"
//   register <who>  add an account: "REG <who> <0|1> <count>"
//   spam <n>        n lines of output, then "SPAM DONE"
//   quit            save and leave

string name;
int generation;
int size = 2000;
string payload;
mapping stats = ([ ]);

string make_payload(int gen, int len) {
    string s = "<" + gen + ">";
    if (len <= 0)
        return "";
    while (strlen(s) * 2 <= len)
        s += s;
    return s + s[0..len - strlen(s) - 1];
}

int consistent() {
    return payload && payload == make_payload(generation, strlen(payload)) &&
           stats["gen"] == generation && stats["name"] == name;
}

// 1 when the save reached the disk.
int save_me() {
    int written;
    string err;
    if (!name)
        return 0;
    err = catch (written = save_object("/data/p_" + name));
    if (err || !written) {
        write("SAVE FAILED " + generation + " " + (err ? err : "0\n"));
        return 0;
    }
    write("SAVED " + generation + " " + written + "\n");
    return 1;
}

int do_name(string arg) {
    name = arg;
    if (catch (restore_object("/data/p_" + arg)) || name != arg) {
        name = arg;
        generation = 0;
    }
    write("NAME " + name + " " + generation + "\n");
    return 1;
}

void next_generation() {
    generation++;
    payload = make_payload(generation, size);
    stats = ([ "gen": generation, "name": name, "list": ({ generation, name, 1.5 }) ]);
}

int do_save(string arg) {
    next_generation();
    save_me();
    return 1;
}

int do_bump(string arg) {
    next_generation();
    write("BUMPED " + generation + "\n");
    return 1;
}

int do_size(string arg) {
    sscanf(arg, "%d", size);
    write("SIZE " + size + "\n");
    return 1;
}

int do_show(string arg) {
    write("SHOW " + name + " " + generation + " " + (payload ? strlen(payload) : 0) + " " +
          consistent() + "\n");
    return 1;
}

int do_register(string arg) {
    int ok = "/accounts"->add(arg);
    write("REG " + arg + " " + ok + " " + "/accounts"->query_count() + "\n");
    return 1;
}

int do_spam(string arg) {
    int i, n;
    sscanf(arg, "%d", n);
    for (i = 0; i < n; i++)
        write("spam line " + i + " ...............................................................\n");
    write("SPAM DONE\n");
    return 1;
}

int do_quit(string arg) {
    save_me();
    write("BYE\n");
    destruct(this_object());
    return 1;
}

void net_dead() { save_me(); }

void logon() {
    enable_commands();
    add_action("do_name", "name");
    add_action("do_save", "save");
    add_action("do_bump", "bump");
    add_action("do_size", "size");
    add_action("do_show", "show");
    add_action("do_register", "register");
    add_action("do_spam", "spam");
    add_action("do_quit", "quit");
    write("HELLO\n");
}

void write_prompt() { write("> "); }
