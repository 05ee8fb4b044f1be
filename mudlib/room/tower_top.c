/* Sets up a dead end whose only exit leads down. */
inherit "/std/room";

void create() {
    set_short("The top of the tower");
    set_long("Wind tugs at you.  The whole village lies below.\n");
    set_exits(([ "down": "/room/tower" ]));
}
