/* Sets up the garden, whose one exit leads back to the square. */
inherit "/std/room";

void create() {
    set_short("A quiet garden");
    set_long("Herbs and late roses grow between gravel paths.  The square is\n"
             "to the south.\n");
    set_exits(([ "south": "/room/square" ]));
}
