// object.c - what every thing of the default world inherits: a name, the
// words it answers to, and its descriptions.
//
//     set_name("lantern");                  // also its first id
//     set_ids(({ "lamp", "light" }));       // more words for it
//     set_short("a brass lantern");         // in lists and inventories
//     set_long("Dented, but it still shines.\n");   // on "look at lantern"

private string name;
private string *ids = ({ });
private string short_desc;
private string long_desc;

void set_name(string n) {
    name = n;
    if (n && member_array(n, ids) < 0)
        ids = ({ n }) + ids;
}
void set_ids(string *more) {
    ids = (name ? ({ name }) : ({ })) + more;
}
void set_short(string s) { short_desc = s; }
void set_long(string s) { long_desc = s; }

string query_name() { return name; }
string *query_ids() { return ids; }
string query_short() { return short_desc ? short_desc : name; }
string query_long() {
    if (long_desc)
        return long_desc;
    return "You see nothing special about " + (query_short() ? query_short() : "it") + ".\n";
}

// 1 when the word names this thing.
int id(string word) {
    return word && member_array(word, ids) >= 0;
}

// The words parse_command matches this thing by: its ids, and as
// adjectives the other words of its short ("pewter" of "a pewter mug").
// Plurals are left to the driver, which makes them from the ids.
string *parse_command_id_list() { return ids; }
string *parse_command_adjective_id_list() {
    string *words;
    if (!short_desc)
        return ({ });
    words = explode(lower_text(short_desc), " ") - ({ "a", "an", "the", "" });
    return words - ids;
}
