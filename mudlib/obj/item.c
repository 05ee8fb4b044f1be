// item.c - a thing that can lie in a room and be carried: a short
// description ("an apple") and the words it answers to ("apple").

string short_desc;
string *ids = ({ });

void setup(string short, string *words) {
    short_desc = short;
    ids = words;
}

string query_short() { return short_desc; }
void move(mixed dest) { move_object(dest); }
int query_item() { return 1; }

// 1 when `word` names the item, in the singular or the plural.
int id(string word) {
    foreach (string w in ids)
        if (word == w || word == pluralize(w))
            return 1;
    return 0;
}
