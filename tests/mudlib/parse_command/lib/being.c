// A living thing with a living name.
string *ids = ({ });
void setup(string name, string *i) {
    ids = i;
    enable_commands();
    set_living_name(name);
}
string *parse_command_id_list() { return ids; }
