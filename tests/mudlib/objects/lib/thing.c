// A thing with a name, ids and an init() that logs who triggered it.
#define LOG "/objects/lib/log"
string name = "thing";
string *ids = ({ });
int stay;   // refuses to leave when its environment is destructed

void set_name(string n) { name = n; }
string query_name() { return name; }
void set_ids(string *list) { ids = list; }
void set_stay(int s) { stay = s; }
int id(string s) {
    foreach (string i in ids)
        if (i == s)
            return 1;
    return 0;
}
void init() {
    object tp = this_player();
    LOG->add(name + "<" + (tp ? tp->query_name() : "0"));
}
void move_or_destruct(object dest) {
    LOG->add(name + ":mod");
    if (!stay && dest)
        move_object(dest);
}
void move(mixed dest) { move_object(dest); }
void remove() { destruct(this_object()); }
mixed err;
void set_err(mixed e) { err = e; }
mixed query_err() { return err; }
