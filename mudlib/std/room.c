// room.c - what every room of the default world inherits: a short and a
// long description, the exits (direction to room file), the things lying
// here, and the text a player sees on looking around.  The short
// description is marked bold with a colour token; the player's body turns
// the tokens into terminal codes or drops them, as the player chose.

#include "/include/text.h"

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

// Puts `count` clones of the item into the room, each with the short
// description and words given.  The newest comes first in the room, as it
// does when something is put down.
void add_items(int count, string short, string *words) {
    for (int i = 0; i < count; i++) {
        object ob = clone_object("/obj/item");
        ob->setup(short, words);
        ob->move(this_object());
    }
}

// What `viewer` sees on looking around: the short description, the long
// one laid out in the room's width, and labelled lines: the things lying
// here, the exits and whoever else is here (the first and the last left
// out when there are none).
string describe(object viewer) {
    string *here = ({ });
    object *things = ({ });
    string text, people, items;
    foreach (object ob in all_inventory(this_object())) {
        if (ob->query_item())
            things += ({ ob });
        else if (ob != viewer && ob->query_name())
            here += ({ presence_text(ob) });
    }
    text = "%^BOLD%^" + short_desc + "%^RESET%^\n" + sprintf("%-=*s", WIDTH, long_desc);
    items = count_text(things);
    if (items != "")
        text += sprintf("  %-7s%-=*s\n", "Items:", WIDTH - 9, items + ".");
    text += sprintf("  %-7s%-=*s\n", "Exits:", WIDTH - 9, exit_text() + ".");
    people = list_text(here);
    if (people != "")
        text += sprintf("  %-7s%-=*s\n", "Here:", WIDTH - 9, people + ".");
    return text;
}
