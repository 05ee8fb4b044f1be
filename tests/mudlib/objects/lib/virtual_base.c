// What the master's compile_object makes for names below /virtual/.
string made_as;
int made_clone;
mixed *made_args;
int creates;
void create() { creates++; }
void setup(string name, int clone, mixed *args) { made_as = name; made_clone = clone; made_args = args; }
string query_made_as() { return made_as; }
int query_made_clone() { return made_clone; }
mixed *query_made_args() { return made_args; }
int query_creates() { return creates; }
