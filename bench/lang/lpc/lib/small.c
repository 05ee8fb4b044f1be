// A small object for the memory measurement: a few globals of the kinds
// a typical item has.
string short_desc = "a small stone";
int weight = 1;
mapping props;

int query_weight() { return weight; }
