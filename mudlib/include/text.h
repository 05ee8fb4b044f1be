// text.h - laying out lists for players: words joined as "a, b and c",
// and things counted as "two apples and a rose".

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

// The short descriptions of the objects, the same ones counted together in
// the order first met: "three apples and a rose"; "" for none.
string count_text(object *obs) {
    string *shorts = ({ });
    mapping counts = ([ ]);
    string *words = ({ });
    foreach (object ob in obs) {
        string s = ob->query_short();
        if (!s)
            continue;
        if (!counts[s])
            shorts += ({ s });
        counts[s]++;
    }
    foreach (string s in shorts)
        words += ({ counts[s] == 1 ? s : query_num(counts[s]) + " " + pluralize(s) });
    return list_text(words);
}
