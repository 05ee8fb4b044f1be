// simul_efun.c - functions every object of the default world can call as
// if they were efuns.

// The name with its first letter in upper case.
string cap_name(string name) {
    if (!name || name == "")
        return name;
    return capitalize(name);
}

// The text with the letters A to Z made lower case.
string lower_text(string text) {
    return text ? lower_case(text) : text;
}

// 1 when the text is 3 to 12 lower-case letters.
int valid_name(string name) {
    return name && regexp(name, "^[a-z]+$") && strlen(name) >= 3 && strlen(name) <= 12;
}

// 1 when the text is a word of lower-case letters, digits and '_' (at
// most 30): what command, help topic and object names may be.  A word
// can never climb out of the folder it is looked up in.
int valid_word(string word) {
    return word && strlen(word) <= 30 && regexp(word, "^[a-z0-9_]+$");
}

// The words of a text: its runs of letters, digits, '_' and '\''.
string *explode_words(string text) {
    string *words = ({ });
    mixed *parts;
    if (!text)
        return words;
    parts = reg_assoc(text, ({ "[A-Za-z0-9_']+" }), ({ 1 }));
    for (int i = 1; i < sizeof(parts[0]); i += 2)
        words += ({ parts[0][i] });
    return words;
}

// The text without blanks at either end.
string trim(string text) {
    string inner;
    if (!text)
        return text;
    if (sscanf(text, "%*([ \t]*)%([^ \t](.*[^ \t])?)", inner) != 2)
        return "";
    return inner;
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

// Typed text with its colour-token marks ("%^") broken up, for texts that
// are shown to other players in colour.
string typed(string text) {
    return text ? replace_string(text, "%^", "% ^") : text;
}

// Short descriptions counted in words, the same ones together in the order
// first met: "two pewter mugs and a leather bag"; "" for none.
string count_text(string *shorts) {
    string *order = ({ }), *words = ({ });
    mapping counts = ([ ]);
    foreach (string s in shorts) {
        if (!counts[s])
            order += ({ s });
        counts[s]++;
    }
    foreach (string s in order)
        words += ({ counts[s] == 1 ? s : query_num(counts[s]) + " " + pluralize(s) });
    return list_text(words);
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
