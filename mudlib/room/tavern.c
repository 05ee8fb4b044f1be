inherit "/std/room";

void create() {
    set_short("The Crooked Lantern");
    set_long("A low-beamed tavern smelling of smoke and cider.  Benches line\n"
             "the walls.  The door leads west to the square.\n");
    set_exits(([ "west": "/room/square" ]));
    add_items(1, "a tallow candle", ({ "candle" }));
    add_items(2, "a pewter mug", ({ "mug" }));
}
