inherit "/std/room";

void create() {
    set_short("A quiet garden");
    set_long("Herbs and late roses grow between gravel paths.  The square is\n"
             "to the south.\n");
    set_exits(([ "south": "/room/square" ]));
    add_items(1, "a red rose", ({ "rose" }));
    add_items(3, "an apple", ({ "apple" }));
}
