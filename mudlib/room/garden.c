inherit "/std/room";

void create() {
    set_short("A quiet garden");
    set_long("Herbs and late roses grow between gravel paths.  The square is\n"
             "to the south.\n");
    set_exits(([ "south": "/room/square" ]));
    add_item(({ "apple" }), ({ "red" }), "a red apple", 0);
    add_item(({ "apple" }), ({ "green" }), "a green apple", 0);
    add_item(({ "bag" }), ({ "small", "leather" }), "a small leather bag", 1);
}
