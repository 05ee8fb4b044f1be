// simul_efun.c - functions every object of the default world can call as
// if they were efuns.

private mapping upper = ([
    "a": "A", "b": "B", "c": "C", "d": "D", "e": "E", "f": "F", "g": "G",
    "h": "H", "i": "I", "j": "J", "k": "K", "l": "L", "m": "M", "n": "N",
    "o": "O", "p": "P", "q": "Q", "r": "R", "s": "S", "t": "T", "u": "U",
    "v": "V", "w": "W", "x": "X", "y": "Y", "z": "Z" ]);
private mapping lower = ([ ]);

void create() {
    foreach (string l, string u in upper)
        lower[u] = l;
}

// The name with its first letter in upper case.
string cap_name(string name) {
    string first;
    if (!name || name == "")
        return name;
    first = upper[name[0..0]];
    return (first ? first : name[0..0]) + name[1..];
}

// The text with the letters A to Z made lower case.
string lower_text(string text) {
    string out = "";
    int i, n;
    if (!text)
        return text;
    n = sizeof(text);
    for (i = 0; i < n; i++) {
        string c = text[i..i];
        string l = lower[c];
        out += l ? l : c;
    }
    return out;
}

// 1 when the text is 3 to 12 lower-case letters.
int valid_name(string name) {
    int n = 0;
    if (!name)
        return 0;
    while (name != "") {
        if (!upper[name[0..0]])
            return 0;
        name = name[1..];
        n++;
    }
    return n >= 3 && n <= 12;
}

// 1 when the text is a word of lower-case letters, digits and '_' (at
// most 30): what command, help topic and object names may be.  A word
// can never climb out of the folder it is looked up in.
int valid_word(string word) {
    int i, n;
    if (!word || (n = sizeof(word)) == 0 || n > 30)
        return 0;
    for (i = 0; i < n; i++) {
        int c = word[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return 0;
    }
    return 1;
}

// The words of a text: its runs of letters, digits, '_' and '\''.
string *explode_words(string text) {
    string *words = ({ });
    int i, n, start = -1;
    if (!text)
        return words;
    n = sizeof(text);
    for (i = 0; i <= n; i++) {
        int c = i < n ? text[i] : ' ';
        int part = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   (c >= '0' && c <= '9') || c == '_' || c == '\'';
        if (part && start < 0)
            start = i;
        else if (!part && start >= 0) {
            words += ({ text[start..i - 1] });
            start = -1;
        }
    }
    return words;
}

// The text without blanks at either end.
string trim(string text) {
    int a = 0, b;
    if (!text)
        return text;
    b = sizeof(text) - 1;
    while (a <= b && (text[a] == ' ' || text[a] == '\t'))
        a++;
    while (b >= a && (text[b] == ' ' || text[b] == '\t'))
        b--;
    return text[a..b];
}

// Words joined as "a, b and c" (or with another last joining word);
// "" for none.
varargs string list_text(string *words, string conj) {
    string text = "";
    string last = 0;
    foreach (string w in words) {
        if (last)
            text += (text == "" ? "" : ", ") + last;
        last = w;
    }
    if (!last)
        return "";
    return text == "" ? last : text + " " + (conj ? conj : "and") + " " + last;
}

// A span of seconds in its largest whole unit: "12s", "5m", "3h", "2d".
string idle_text(int secs) {
    if (secs < 60)
        return sprintf("%ds", secs);
    if (secs < 3600)
        return sprintf("%dm", secs / 60);
    if (secs < 86400)
        return sprintf("%dh", secs / 3600);
    return sprintf("%dd", secs / 86400);
}

// A line for the debug log, after the date and time.
void log_line(string text) {
    debug_message(ctime(time()) + " " + text);
}

// The administrator of the world, by name, or 0 before the first
// character exists.
string query_admin_name() {
    return "/secure/accounts"->query_admin_name();
}

// 1 while the code runs for a connection that is still at the login: the
// command giver is a login object with its connection.  Only such code may
// create accounts, count wrong passwords or make a character's body.
int acting_for_login() {
    object p = this_player();
    return p && interactive(p) && file_name(p)[0..13] == "/secure/login#";
}

// 1 when `ob` is the body of a character with the administrator's rank.
int admin_body(object ob) {
    return ob && file_name(ob)[0..11] == "/obj/player#" &&
           "/secure/accounts"->query_admin(ob->query_name());
}
