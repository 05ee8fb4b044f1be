// room.c - what every room of the default world inherits: a short and a
// long description, the exits (direction to room file), details to look
// at, the things that lie here (restocked at each reset), and the text a
// player sees on looking around.
//
//     inherit "/std/room";
//     void create() {
//         set_short("A quiet garden");
//         set_long("Herbs and late roses grow between gravel paths.\n");
//         set_exits(([ "south": "/room/square" ]));
//         add_detail(({ "rose", "roses" }), "Deep red, and thorny.\n");
//         add_object("/obj/trowel");      // cloned now, and again at a reset
//         replace_program("/std/room");   // only when create() is all it has
//     }

// The width the descriptions are laid out in.
#define WIDTH 76

// The compass and stair directions, in the order exits are listed; any
// other exit follows them.
#define DIRECTIONS ({ "north", "south", "east", "west", "up", "down" })

string short_desc = "A place";
string long_desc = "Nothing remarkable.\n";
mapping exits = ([ ]);
mapping details = ([ ]);     // word -> what looking at it shows
string *stock = ({ });       // the file of each thing that lies here
object *stocked = ({ });     // and the clone made of it, or 0

void set_short(string s) { short_desc = s; }
void set_long(string s) { long_desc = s; }
void set_exits(mapping m) { exits = m; }

string query_short() { return short_desc; }
string query_long() { return long_desc; }
mapping query_exits() { return exits; }
string query_exit(string dir) { return exits[dir]; }

// Words to look at, one text for all of them: "look at well".
void add_detail(string *words, string text) {
    foreach (string w in words)
        details[w] = text;
}

string query_detail(string word) { return details[word]; }

// Clones `file` into the room now, and again at every reset when that
// clone has been taken away or destroyed.
void add_object(string file) {
    object ob = clone_object(file);
    stock += ({ file });
    stocked += ({ ob });
    if (ob)
        ob->move(this_object());
}

// Puts back what is gone of the room's things.
void reset() {
    int i;
    for (i = 0; i < sizeof(stock); i++) {
        object ob = stocked[i];
        if (ob && environment(ob) == this_object())
            continue;
        ob = clone_object(stock[i]);
        stocked[i] = ob;
        if (ob)
            ob->move(this_object());
    }
}

// The directions of the exits: the usual ones in their usual order, then
// the others.
string *query_exit_dirs() {
    string *dirs = ({ });
    mapping usual = ([ ]);
    foreach (string dir in DIRECTIONS) {
        usual[dir] = 1;
        if (exits[dir])
            dirs += ({ dir });
    }
    foreach (string dir, string dest in exits)
        if (!usual[dir])
            dirs += ({ dir });
    return dirs;
}

// The exit list, as "north, east and up", or "none".
string exit_text() {
    string text = list_text(query_exit_dirs());
    return text == "" ? "none" : text;
}

// How a body in the room shows to others: its name and title, and a note
// when nobody is behind it.
string presence_text(object ob) {
    string title = ob->query_title();
    if (file_name(ob)[0..11] != "/obj/player#")
        return ob->query_short();      // an NPC
    return ob->query_cap_name() + (title ? " " + title : "") +
           (interactive(ob) ? "" : " (staring blankly)");
}

// What `viewer` sees on looking around: the short description, the long
// one laid out in the room's width, and labelled lines: the exits, the
// things lying here counted in words, and whoever else is here (the last
// two left out when there are none).
string describe(object viewer) {
    string *here = ({ }), *things = ({ });
    string text, people;
    foreach (object ob in all_inventory(this_object())) {
        if (ob == viewer)
            continue;
        if (living(ob) || ob->is_living())
            here += ({ presence_text(ob) });
        else if (ob->query_short())
            things += ({ ob->query_short() });
    }
    // The name is marked bold; the viewer's body shows the mark as a
    // terminal code or drops it.
    text = "%^BOLD%^" + short_desc + "%^RESET%^\n" + sprintf("%-=*s", WIDTH, long_desc);
    text += sprintf("  %-7s%-=*s\n", "Exits:", WIDTH - 9, exit_text() + ".");
    if (sizeof(things))
        text += sprintf("  %-7s%-=*s\n", "Items:", WIDTH - 9, count_text(things) + ".");
    people = list_text(here);
    if (people != "")
        text += sprintf("  %-7s%-=*s\n", "Here:", WIDTH - 9, people + ".");
    return text;
}
