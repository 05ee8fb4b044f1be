// A shared event log: tests read the order in which things happened.
string text = "";
void add(string what) { text += (text == "" ? "" : ",") + what; }
string query() { return text; }
void clear() { text = ""; }
