// A shadow that gives the object it shadows other names.
string *parse_command_id_list() { return ({ "disguise" }); }
object attach(object t) { return shadow(t, 1); }
