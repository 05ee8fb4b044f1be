// tavern.c - an NPC who chats and answers, and two mugs that come back
// at each reset when someone took them.
inherit "/std/room";

void create() {
    set_short("The Crooked Lantern");
    set_long("A low-beamed tavern smelling of smoke and cider.  Benches line\n"
             "the walls.  The door leads west to the square.\n");
    set_exits(([ "west": "/room/square" ]));
    add_detail(({ "bench", "benches" }), "Dark oak, carved with initials.\n");
    add_object("/obj/mara");
    add_object("/obj/mug");
    add_object("/obj/mug");
    replace_program("/std/room");
}
