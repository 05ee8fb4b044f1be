// garden.c - a feathered mask lies here: wearing it is a disguise.
inherit "/std/room";

void create() {
    set_short("A quiet garden");
    set_long("Herbs and late roses grow between gravel paths.  The square is\n"
             "to the south.\n");
    set_exits(([ "south": "/room/square" ]));
    add_detail(({ "rose", "roses" }), "Deep red, and thorny.\n");
    add_object("/obj/mask");
    replace_program("/std/room");
}
