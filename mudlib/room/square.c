// square.c - where every character first comes in.
inherit "/std/room";

// Besides START_ROOM, the update command names this path literally for players whose room fails to
// reload; renaming the file means changing both.
void create() {
    set_short("The village square");
    set_long("Cobbles worn smooth by many feet surround an old stone well.\n"
             "A tavern lies to the east, a garden to the north, and a tower\n"
             "rises to the west.\n");
    set_exits(([ "east": "/room/tavern", "north": "/room/garden",
                 "west": "/room/tower" ]));
    add_detail(({ "well", "stone well" }),
               "Moss grows between the stones.  Far below, water glints.\n");
    add_detail(({ "cobbles", "cobble" }), "Grey and round, polished by boots.\n");
    // Leaves only the inherited room program, so a function added to this file would be gone after
    // create().
    replace_program("/std/room");
}
