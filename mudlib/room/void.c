// void.c - where players wait while the room they were in is compiled
// again, and where a body goes whose room is gone.
inherit "/std/room";

void create() {
    set_short("The void");
    set_long("Grey nothing in every direction.  The square is a step away.\n");
    set_exits(([ "out": "/room/square" ]));
    replace_program("/std/room");
}
