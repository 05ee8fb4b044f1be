// Message delivery: tell_object, say, tell_room, write, shout, message;
// hidden objects; reload_object; status texts.
#include "/include/test.h"

// Making an object living also makes it the command giver, so the order in which a test creates
// its objects can matter to efuns that use the command giver.
object make(string name, int living) {
    object ob = clone_object("/objects/lib/listener");
    ob->set_name(name);
    if (living)
        ob->make_living();
    return ob;
}

mixed test_tell_object_and_tell_room() {
    object room = make("room", 0), a = make("a", 1), b = make("b", 1), thing = make("thing", 0);
    a->move(room);
    b->move(room);
    thing->move(room);
    tell_object(thing, "hi");
    CHECK_EQ(thing->query_heard(), "hi");
    // The objects in the third argument are left out, so b hears nothing although it is living and
    // in the room.
    tell_room(room, "all", ({ b }));
    CHECK_EQ(a->query_heard(), "all");
    CHECK_EQ(b->query_heard(), "");
    // only living (or interactive) objects hear a room
    CHECK_EQ(thing->query_heard(), "");
    // A number is turned into text before it is delivered.
    tell_room(room, 42);
    CHECK_EQ(a->query_heard(), "42");
    CHECK_EQ(b->query_heard(), "42");
    return 1;
}

mixed test_say() {
    object room = make("room", 0), a = make("a", 1), b = make("b", 1), c = make("c", 1);
    object pocket = make("pocket", 1);
    a->move(room);
    b->move(room);
    c->move(room);
    // Standing inside the speaker, pocket hears what a says just as the others in the room do.
    pocket->move(a);
    a->do_say("hello");
    // The speaker does not hear itself; say() goes to those around and inside it.
    CHECK_EQ(a->query_heard(), "");
    CHECK_EQ(b->query_heard(), "hello");
    CHECK_EQ(c->query_heard(), "hello");
    CHECK_EQ(pocket->query_heard(), "hello");
    a->do_say_except("psst", b);
    CHECK_EQ(b->query_heard(), "");
    CHECK_EQ(c->query_heard(), "psst");
    return 1;
}

mixed test_write_reaches_the_command_giver() {
    object a = make("a", 1);
    // a living object is its own command giver while it runs
    a->do_write("text");
    a->do_write(7);
    a->do_write(({ 1 }));
    // The three writes arrive one after another without separators. The number becomes text, and
    // an array is shown only as a marker, without its elements.
    CHECK_EQ(a->query_heard(), "text7<ARRAY>");
    return 1;
}

mixed test_shout_reaches_living_objects_with_an_environment() {
    object room = make("room", 0), a = make("a", 1), b = make("b", 1), loose = make("loose", 1);
    a->move(room);
    b->move(room);
    // enable_commands made the last living object the command giver
    a->do_shout("hey");
    CHECK_EQ(a->query_heard(), "hey");
    CHECK_EQ(b->query_heard(), "hey");
    // With no environment, loose is passed over although it is living.
    CHECK_EQ(loose->query_heard(), "");
    return 1;
}

mixed test_message() {
    object room = make("room", 0), a = make("a", 1), b = make("b", 1), thing = make("thing", 0);
    a->move(room);
    b->move(room);
    thing->move(room);
    // A room as the target stands for the living objects inside it, less those in the last
    // argument. Delivery goes through receive_message(), hence the bracketed class in what is
    // heard.
    message("say", "m1", room, ({ b }));
    CHECK_EQ(a->query_heard(), "[say]m1");
    CHECK_EQ(b->query_heard(), "");
    // With an array each object listed is a target itself, so thing hears nothing: it is not in
    // the list.
    message("tell", "m2", ({ a, b }));
    CHECK_EQ(a->query_heard(), "[tell]m2");
    CHECK_EQ(b->query_heard(), "[tell]m2");
    CHECK_EQ(thing->query_heard(), "");
    return 1;
}

mixed test_hidden_objects() {
    object h = make("hidden", 0);
    object viewer = clone_object("/objects/lib/no_hide");
    object room = make("room", 0);
    string name = file_name(h);
    h->move(room);
    h->hide(1);
    // the current object passes valid_hide and sees it
    CHECK(find_object(name) == h);
    // This object is allowed to see hidden things, so the hidden one still counts in the
    // inventory.
    CHECK_EQ(count(all_inventory(room)), 1);
    // an object refused by valid_hide does not
    CHECK(!viewer->look_for(name));
    CHECK_EQ(count(viewer->look_inside(room)), 0);
    // and cannot hide itself
    viewer->hide(1);
    // The attempt to hide had no effect, so viewer can still be found by its name.
    CHECK(find_object(file_name(viewer)) == viewer);
    h->hide(0);
    // Once h shows itself again, the same lookup that failed before has to succeed.
    CHECK(viewer->look_for(name) == h);
    return 1;
}

// Reloading gives the object its starting state without replacing it: the reference stays valid,
// while the heart beat and the variables set before are gone.
mixed test_reload_object() {
    object ob = clone_object("/objects/lib/beater");
    ob->start(1);
    ob->set_mode(2);
    reload_object(ob);
    CHECK(ob);
    CHECK_EQ(ob->query_hb(), 0);
    CHECK_EQ(query_heart_beat(ob), 0);
    return 1;
}

mixed test_status_texts() {
    float a, b;
    // A result of 2 means that both numbers were read, so the literal text between them fitted as
    // well.
    CHECK(sscanf(query_load_average(), "%f cmds/s, %f comp lines/s", a, b) == 2);
    CHECK(reclaim_objects() >= 0);
    return 1;
}
