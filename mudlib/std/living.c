// living.c - what players and NPCs share: a name, descriptions, and
// moving about with messages to the rooms left and entered.
//
// A living is not made of /std/object: its name is the one variable a
// player's save file starts with, and the descriptions are set again
// each time the living is made, so they are not saved.

string name;
static string short_desc;
static string long_desc;
static string *ids = ({ });

void set_name(string n) { name = n; }
void set_short(string s) { short_desc = s; }
void set_long(string s) { long_desc = s; }
void set_ids(string *more) { ids = more; }

string query_name() { return name; }

// The name as others see it in messages (a disguise changes it).
string query_cap_name() { return cap_name(name); }

string query_short() { return short_desc ? short_desc : query_cap_name(); }

string query_long() {
    return long_desc ? long_desc : query_cap_name() + " looks back at you.\n";
}

int is_living() { return 1; }

// Tells everyone else in the room.
void tell_here(string text) {
    if (environment())
        tell_room(environment(), text, ({ this_object() }));
}

// Moves without a message: 1 when it got there.
int move(object dest) {
    if (!dest)
        return 0;
    move_object(dest);
    return environment() == dest;
}

int id(string word) {
    return word && (word == name || member_array(word, ids) >= 0);
}

// The words parse_command knows it by, the same as id()'s.
string *parse_command_id_list() { return (name ? ({ name }) : ({ })) + ids; }

// Moves to `dest` (an object or a file name) with a message to the room
// left and one to the room entered, e.g. "leaves" and "arrives".
void move_living(mixed dest, string left, string arrived) {
    if (environment() && left)
        tell_here(query_cap_name() + " " + left + ".\n");
    move_object(dest);
    if (arrived)
        tell_here(query_cap_name() + " " + arrived + ".\n");
}

// Called by the say command in everything in the room but the speaker.
void heard(object speaker, string text) { }
