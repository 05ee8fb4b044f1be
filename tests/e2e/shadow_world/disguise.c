// disguise.c - a shadow in front of a user: it keeps what the user would
// have been told, and answers for the user's name.
object wearer;
string *heard = ({ });

int wear(object who) {
    wearer = who;
    return shadow(who, 1) != 0;
}

void catch_tell(string text) { heard += ({ text }); }

string query_name() { return "a masked stranger"; }

// Takes the disguise off and tells the wearer what it kept back.
void reveal() {
    string text = "";
    foreach (string s in heard)
        text += s;
    remove_shadow(this_object());
    tell_object(wearer, "HEARD[" + text + "]\n");
    destruct(this_object());
}
