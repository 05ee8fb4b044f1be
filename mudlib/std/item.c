// item.c - a thing that can be picked up, carried, given and put into a
// container: its names, adjectives and short description are what
// parse_command matches the player's words against.

string *ids = ({ });
string *adjectives = ({ });
string short_desc = "a thing";
int container;

// Makes the item: names ({ "apple" }), adjectives ({ "red" }), the short
// description ("a red apple") and whether things can be put into it.
void setup(string *i, string *a, string s, int is_container) {
    ids = i;
    adjectives = a;
    short_desc = s;
    container = is_container;
}

string query_short() { return short_desc; }
int query_container() { return container; }

string *parse_command_id_list() { return ids; }
string *parse_command_adjective_id_list() { return adjectives; }

// Moves the item; only an item can move itself.
void move_to(object where) { move_object(where); }
