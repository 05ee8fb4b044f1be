// A thing with a kind, for the grouping and searching tests.
mixed kind;

void set_kind(mixed k) { kind = k; }
mixed query_kind() { return kind; }
void remove() { destruct(this_object()); }
