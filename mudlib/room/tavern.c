inherit "/std/room";

void create() {
    set_short("The Crooked Lantern");
    set_long("A low-beamed tavern smelling of smoke and cider.  Benches line\n"
             "the walls.  The door leads west to the square.\n");
    set_exits(([ "west": "/room/square" ]));
    add_item(({ "mug" }), ({ "pewter" }), "a pewter mug", 0);
    add_item(({ "coin", "copper" }), ({ "copper", "old" }), "an old copper coin", 0);
}
