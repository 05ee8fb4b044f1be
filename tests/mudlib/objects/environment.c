// Environments, move_object, present() and the order of init() calls.
#include "/include/test.h"
#define LOG "/objects/lib/log"

object make(string file, string name) {
    object ob = clone_object(file);
    ob->set_name(name);
    return ob;
}

mixed test_move_and_inventory_order() {
    object room = make("/objects/lib/thing", "room");
    object a = make("/objects/lib/thing", "a"), b = make("/objects/lib/thing", "b");
    a->move(room);
    b->move(room);
    CHECK(environment(a) == room);
    // the newest arrival is first
    CHECK_EQ(listing(all_inventory(room)), listing(({ b, a })));
    CHECK(first_inventory(room) == b);
    CHECK(next_inventory(b) == a);
    CHECK(!next_inventory(a));
    b->move(a);
    CHECK_EQ(listing(all_inventory(room)), listing(({ a })));
    CHECK_EQ(listing(deep_inventory(room)), listing(({ a, b })));
    CHECK(!environment(room));
    return 1;
}

mixed test_cannot_move_inside_itself() {
    object a = make("/objects/lib/thing", "a"), b = make("/objects/lib/thing", "b");
    b->move(a);
    CHECK_EQ(catch(a->move(b)), "*Can't move object inside itself.\n");
    CHECK_EQ(catch(a->move(a)), "*Can't move object inside itself.\n");
    CHECK(environment(b) == a);
    CHECK(!environment(a));
    return 1;
}

mixed test_init_for_an_item_among_living() {
    object room = make("/objects/lib/thing", "room");
    object l = make("/objects/lib/living", "L");
    l->move(room);
    LOG->clear();
    make("/objects/lib/thing", "I")->move(room);
    // only the living one gets the item's init, as this_player
    CHECK_EQ(LOG->query(), "I<L");
    return 1;
}

mixed test_init_order_for_a_living_arrival() {
    object room = make("/objects/lib/thing", "room");
    object l = make("/objects/lib/living", "L");
    object i = make("/objects/lib/thing", "I");
    l->move(room);
    i->move(room);
    LOG->clear();
    make("/objects/lib/living", "M")->move(room);
    CHECK_EQ(LOG->query(), "room<M,I<M,M<L,L<M");
    return 1;
}

mixed test_living_destination_inits_the_item() {
    object l = make("/objects/lib/living", "L");
    LOG->clear();
    make("/objects/lib/thing", "I")->move(l);
    CHECK_EQ(LOG->query(), "I<L");
    return 1;
}

mixed test_object_destructing_itself_in_init() {
    object room = make("/objects/lib/thing", "room");
    object x = make("/objects/lib/init_destructs", "X");
    object m = make("/objects/lib/living", "M");
    mixed err;
    x->move(room);
    err = catch(m->move(room));
    CHECK(!x);
    CHECK(environment(m) == room);
    CHECK_EQ(listing(all_inventory(room)), listing(({ m })));
    // the arrival destructing in the init() a living one gives it
    x = make("/objects/lib/init_destructs", "X2");
    err = catch(x->move(room));
    CHECK_EQ(err, "*The object to be moved was destructed at call of init()\n");
    CHECK(!x);
    return 1;
}

mixed test_present() {
    object room = make("/objects/lib/thing", "room");
    object s1 = make("/objects/lib/thing", "s1"), s2 = make("/objects/lib/thing", "s2");
    object two = make("/objects/lib/thing", "two");
    s1->set_ids(({ "sword" }));
    s2->set_ids(({ "sword", "blade" }));
    two->set_ids(({ "2" }));
    s1->move(room);
    s2->move(room);
    two->move(room);
    // inventory order: two, s2, s1
    CHECK(present("sword", room) == s2);
    CHECK(present("sword 1", room) == s2);
    CHECK(present("sword 2", room) == s1);
    CHECK(!present("sword 3", room));
    CHECK(present("blade", room) == s2);
    CHECK(present("2", room) == two);
    CHECK(present(s1, room) == s1);
    CHECK(!present(room, room));
    CHECK(!present("nothing", room));
    return 1;
}

mixed test_set_light_adds_up_the_chain() {
    object room = clone_object("/objects/lib/lamp");
    object lamp = clone_object("/objects/lib/lamp");
    lamp->move(room);
    CHECK_EQ(lamp->light(3), 3);
    CHECK_EQ(room->light(1), 4);
    CHECK_EQ(lamp->light(0), 4);
    return 1;
}
