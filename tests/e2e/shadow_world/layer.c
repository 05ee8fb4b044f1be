// layer.c - a shadow that keeps what reaches its catch_tell.  In mode
// "fail" its catch_tell fails after keeping the text; in mode "pass" it
// hands the text on to the user it shadows, marked with its tag.
object wearer;
string tag, mode, heard = "";

int wear(object who, string t, string m) {
    wearer = who;
    tag = t;
    mode = m;
    return shadow(who, 1) != 0;
}

void catch_tell(string text) {
    if (mode == "pass") {
        tell_object(wearer, tag + ":" + text);
        return;
    }
    heard += text;
    if (mode == "fail")
        error("layer " + tag + " fails\n");
}

string report() { return tag + "[" + heard + "]"; }
