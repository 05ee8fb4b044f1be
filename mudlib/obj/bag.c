// bag.c - a container.
inherit "/std/container";

// The room at the top of the tower places this bag through add_object.
void create() {
    set_name("bag");
    set_ids(({ "sack" }));
    set_short("a leather bag");
    set_long("A soft leather bag with a drawstring.\n");
    set_capacity(6);
}
