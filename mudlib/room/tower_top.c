// tower_top.c - a bag to put things in.
inherit "/std/room";

void create() {
    set_short("The top of the tower");
    set_long("Wind tugs at you.  The whole village lies below.\n");
    set_exits(([ "down": "/room/tower" ]));
    add_object("/obj/bag");
    replace_program("/std/room");
}
