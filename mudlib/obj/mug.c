// mug.c - an item.
inherit "/std/item";

// The tavern adds this file twice, so a change here alters both mugs.
void create() {
    set_name("mug");
    set_ids(({ "tankard" }));
    set_short("a pewter mug");
    set_long("A heavy pewter mug with a dented rim.  It smells of cider.\n");
    set_weight(2);
}
