// Living or not, records what it is told.
string heard = "";
string name = "?";
void set_name(string n) { name = n; }
string query_name() { return name; }
void make_living() { enable_commands(); }
void catch_tell(string text) { heard += text; }
// The class goes in brackets before the text, so a message() of class "say" with text "m1" is
// recorded as [say]m1 and can be told from plain catch_tell() text.
void receive_message(mixed cls, mixed msg) { heard += "[" + cls + "]" + msg; }
// Reading also empties the record, so a second query in a row gives "".
string query_heard() { string h = heard; heard = ""; return h; }
void move(mixed dest) { move_object(dest); }
void do_say(string text) { say(text); }
void do_say_except(string text, mixed avoid) { say(text, avoid); }
void do_write(mixed v) { write(v); }
void do_shout(string s) { shout(s); }
int hide(int flag) { set_hide(flag); return 1; }
object look_for(string file) { return find_object(file); }
object *look_inside(object ob) { return all_inventory(ob); }
