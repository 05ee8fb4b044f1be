// room.c - what every room of the default world inherits: a short and a
// long description and the exits (direction to room file), and the text
// a player sees on looking around.

// The width the descriptions are laid out in.
#define WIDTH 76

// The compass and stair directions, in the order exits are listed; any
// other exit follows them.
#define DIRECTIONS ({ "north", "south", "east", "west", "up", "down" })

string short_desc = "A place";
string long_desc = "Nothing remarkable.\n";
mapping exits = ([ ]);

void set_short(string s) { short_desc = s; }
void set_long(string s) { long_desc = s; }
void set_exits(mapping m) { exits = m; }

// Puts a new item into the room: names, adjectives, short description,
// and whether it is a container.
object add_item(string *ids, string *adjectives, string short, int container) {
    object ob = clone_object("/std/item");
    ob->setup(ids, adjectives, short, container);
    ob->move_to(this_object());
    return ob;
}

string query_short() { return short_desc; }
string query_long() { return long_desc; }
mapping query_exits() { return exits; }
string query_exit(string dir) { return exits[dir]; }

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

// Words joined as "a, b and c"; "" for none.
string list_text(string *words) {
    string text = "";
    string last = 0;
    foreach (string w in words) {
        if (last)
            text += (text == "" ? "" : ", ") + last;
        last = w;
    }
    if (!last)
        return "";
    return text == "" ? last : text + " and " + last;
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
    return cap_name(ob->query_name()) + (title ? " " + title : "") +
           (interactive(ob) ? "" : " (staring blankly)");
}

// What `viewer` sees on looking around: the short description, the long
// one laid out in the room's width, and two labelled lines, the exits and
// whoever else is here (left out when nobody is).
string describe(object viewer) {
    string *here = ({ }), *things = ({ });
    string text, people;
    foreach (object ob in all_inventory(this_object()))
        if (ob != viewer && ob->query_name())
            here += ({ presence_text(ob) });
        else if (!living(ob) && ob->query_short())
            things += ({ ob->query_short() });
    text = sprintf("%s\n%-=*s", short_desc, WIDTH, long_desc);
    text += sprintf("  %-7s%-=*s\n", "Exits:", WIDTH - 9, exit_text() + ".");
    people = list_text(here);
    if (people != "")
        text += sprintf("  %-7s%-=*s\n", "Here:", WIDTH - 9, people + ".");
    if (sizeof(things))
        text += sprintf("  %-7s%-=*s\n", "Items:", WIDTH - 9, list_text(things) + ".");
    return text;
}
