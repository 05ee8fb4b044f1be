// tower.c - the foot of the tower.
inherit "/std/room";

void create() {
    set_short("The foot of the tower");
    set_long("A spiral stair climbs into the dark.  The square is east.\n");
    // Both ways lead back here: the square has "west" and the tower top has "down", so change
    // exits in pairs.
    set_exits(([ "east": "/room/square", "up": "/room/tower_top" ]));
    add_detail(({ "stair", "stairs" }), "Worn stone steps, turning to the right.\n");
    replace_program("/std/room");
}
