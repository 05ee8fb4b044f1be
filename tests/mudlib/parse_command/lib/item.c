// A thing that names itself: ids, plural ids (0: the driver derives
// them) and adjectives, set by the tests.  It counts the questions.
string *ids = ({ });
mixed plurals, adjectives;
int calls;

void setup(string *i, mixed p, mixed a) {
    ids = i;
    plurals = p;
    adjectives = a;
}

int trouble;   // 1: raises when asked for names; 2: parses again first
mixed *none = ({ });
void set_trouble(int t) { trouble = t; }

string *parse_command_id_list() {
    mixed x;
    calls++;
    if (trouble == 1)
        x = none[1];
    if (trouble == 2 && parse_command("inner word", ({ }), "'inner' %w", x) != 1)
        return ({ });
    return ids;
}
mixed parse_command_plural_id_list() { calls++; return plurals; }
mixed parse_command_adjective_id_list() { calls++; return adjectives; }
int query_calls() { return calls; }
void move_to(object where) { move_object(where); }
