// A room: records what arrives.
string *events = ({ });
void init() { events += ({ "room.init:" + (this_player() ? file_name(this_player()) : "0") }); }
string *query_events() { return events; }
void move(mixed dest) { move_object(dest); }
