// item.c - a thing that can be picked up, carried and dropped.
//
//     inherit "/std/item";
//     void create() {
//         set_name("mug");
//         set_short("a pewter mug");
//         set_long("A heavy mug with a dented rim.\n");
//         set_weight(2);
//     }
//
// set_no_get(text) makes it stay where it is; the text says why.

inherit "/std/object";

private int weight = 1;
private string no_get;

void set_weight(int w) { weight = w; }
int query_weight() { return weight; }
void set_no_get(string why) { no_get = why; }

// 0 when `who` may take it, else the reason why not.
string query_no_get() { return no_get; }

// Moves it into `dest`: 1 when it went there.
int move(object dest) {
    if (!dest)
        return 0;
    move_object(dest);
    return environment() == dest;
}
