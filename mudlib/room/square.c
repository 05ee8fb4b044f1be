/* Sets up the hub of the village: its three exits lead to rooms that each have an exit back. */
inherit "/std/room";

void create() {
    set_short("The village square");
    set_long("Cobbles worn smooth by many feet surround an old stone well.\n"
             "A tavern lies to the east, a garden to the north, and a tower\n"
             "rises to the west.\n");
    set_exits(([ "east": "/room/tavern", "north": "/room/garden",
                 "west": "/room/tower" ]));
}
