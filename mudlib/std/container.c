// container.c - an item that holds other items: a bag, a chest.
//
//     inherit "/std/container";
//     void create() {
//         set_name("bag");
//         set_short("a leather bag");
//         set_capacity(10);          // the weight it holds
//     }

inherit "/std/item";

private int capacity = 10;

void set_capacity(int c) { capacity = c; }
int query_capacity() { return capacity; }

int is_container() { return 1; }

// The weight of what it holds now.
int query_load() {
    int total = 0;
    foreach (object ob in all_inventory(this_object()))
        total += ob->query_weight();
    return total;
}

// 1 when `ob` fits in it.
int can_hold(object ob) {
    return ob != this_object() && query_load() + ob->query_weight() <= capacity;
}

// What it holds, for "look at" or "look in".
string contents_text() {
    string *names = ({ });
    foreach (object ob in all_inventory(this_object()))
        names += ({ ob->query_short() });
    if (!sizeof(names))
        return "It is empty.\n";
    return "It holds " + count_text(names) + ".\n";
}

string query_long() {
    return ::query_long() + contents_text();
}
