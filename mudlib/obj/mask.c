// mask.c - a feathered mask: "wear mask" hides who you are behind a
// disguise (a shadow, /obj/shadow/disguise), "unmask" shows you again.
// The verbs are the mask's own: they exist only while you carry it.
inherit "/std/item";

#define DISGUISE "/obj/shadow/disguise"

static object disguise;

void create() {
    set_name("mask");
    set_short("a feathered mask");
    set_long("Green and gold feathers on a half mask.  Wear it, and no one\n"
             "knows you; unmask to be yourself again.\n");
}

void init() {
    if (environment() == this_player()) {
        add_action("do_wear", "wear");
        add_action("do_unmask", "unmask");
    }
}

int do_wear(string arg) {
    object me = this_player();
    if (!id(arg))
        return 0;
    if (disguise) {
        write("You are wearing it already.\n");
        return 1;
    }
    disguise = clone_object(DISGUISE);
    if (!disguise->wear(me)) {
        destruct(disguise);
        write("The mask will not stay on.\n");
        return 1;
    }
    write("You put on the mask.  No one will know you.\n");
    say("Someone puts on a feathered mask.\n");
    return 1;
}

// Takes the disguise off; 1 when one was worn.
int take_off() {
    if (!disguise)
        return 0;
    destruct(disguise);
    return 1;
}

int do_unmask(string arg) {
    if (arg && !id(arg))
        return 0;
    if (!take_off()) {
        write("You are not wearing the mask.\n");
        return 1;
    }
    write("You take off the mask.\n");
    say(this_player()->query_cap_name() + " takes off a feathered mask.\n");
    return 1;
}

// Taken off when it leaves its wearer.
int move(object dest) {
    take_off();
    return ::move(dest);
}
