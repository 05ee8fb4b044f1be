// room.c - what every room of the default world inherits: a short and a
// long description and the exits (direction to room file).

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

// The exit list, as "north, east and up", or "none".
string exit_text() {
    string *dirs = ({ });
    string text = "";
    int i = 0, n;
    foreach (string dir, string dest in exits)
        dirs += ({ dir });
    n = 0;
    foreach (string d in dirs)
        n++;
    if (!n)
        return "none";
    foreach (string d in dirs) {
        if (i > 0)
            text += i == n - 1 ? " and " : ", ";
        text += d;
        i++;
    }
    return text;
}
