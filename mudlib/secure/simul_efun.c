// simul_efun.c - functions every object of the default world can call as
// if they were efuns.

private mapping upper = ([
    "a": "A", "b": "B", "c": "C", "d": "D", "e": "E", "f": "F", "g": "G",
    "h": "H", "i": "I", "j": "J", "k": "K", "l": "L", "m": "M", "n": "N",
    "o": "O", "p": "P", "q": "Q", "r": "R", "s": "S", "t": "T", "u": "U",
    "v": "V", "w": "W", "x": "X", "y": "Y", "z": "Z" ]);

// The name with its first letter in upper case.
string cap_name(string name) {
    string first;
    if (!name || name == "")
        return name;
    first = upper[name[0..0]];
    return (first ? first : name[0..0]) + name[1..];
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
