// Loading, names, cloning, destruction and the object list.
#include "/include/test.h"

// The leading slash, doubled slashes and a trailing .c do not count in an object name, so every
// spelling here has to reach the same loaded object. Even room.c.c is stripped down to room.
mixed test_load_names_normalised() {
    object a = load_object("/objects/lib//room.c");
    object b = load_object("objects/lib/room");
    CHECK(a);
    CHECK(a == b);
    CHECK_EQ(file_name(a), "/objects/lib/room");
    CHECK(find_object("//objects/lib/room.c") == a);
    CHECK(find_object("/objects/lib/room.c.c") == a);
    return 1;
}

// Clone numbers come from a counter that rises by one for each clone. Two clones made in a row
// therefore get k and k + 1, and the clone made after c1 is destructed gets a number above both.
mixed test_clone_names_and_counter() {
    object c1 = clone_object("/objects/lib/room");
    object c2 = new("/objects/lib/room");
    string n1 = file_name(c1), n2 = file_name(c2);
    int k1, k2;
    CHECK(sscanf(n1, "/objects/lib/room#%d", k1) == 1);
    CHECK(sscanf(n2, "/objects/lib/room#%d", k2) == 1);
    CHECK_EQ(k2, k1 + 1);
    CHECK(clonep(c1));
    CHECK(!clonep(load_object("/objects/lib/room")));
    CHECK(find_object(n1) == c1);
    destruct(c1);
    // A variable that held a destructed object reads as 0, so the plain negation is enough.
    CHECK(!c1);
    CHECK(!find_object(n1));
    // numbers are never reused
    c1 = clone_object("/objects/lib/room");
    CHECK(sscanf(file_name(c1), "/objects/lib/room#%d", k1) == 1);
    CHECK(k1 > k2);
    return 1;
}

// Arguments after the file name are handed to create(), which is why the clone can report 7 and
// "x" afterwards.
mixed test_clone_arguments_reach_create() {
    object ob = clone_object("/objects/lib/create_args", 7, "x");
    CHECK_EQ(listing(ob->query_got()), "7,x");
    return 1;
}

// A name with a # number belongs to a clone. It can neither serve as a blueprint nor be loaded
// from a file, whether or not such a clone exists: number 99999 gives the same kind of refusal.
mixed test_cannot_clone_a_clone_or_load_one() {
    object c = clone_object("/objects/lib/room");
    mixed err = catch(clone_object(file_name(c)));
    CHECK_EQ(err, "*Cannot clone from a clone\n");
    err = catch(load_object("/objects/lib/room#99999"));
    CHECK_EQ(err, "*Cannot load a clone.\n");
    return 1;
}

// When there is no file and the master makes no virtual object either, the result is 0 and no
// error is raised, so callers have to check what they get.
mixed test_missing_file_without_virtual_gives_zero() {
    CHECK(!load_object("/objects/lib/no_such_file"));
    CHECK(!clone_object("/objects/lib/no_such_file"));
    return 1;
}

mixed test_inherit_errors() {
    mixed err = catch(load_object("/objects/lib/self_inherit"));
    CHECK_EQ(err, "*Illegal to inherit self.\n");
    err = catch(load_object("/objects/lib/loop_a"));
    CHECK(err);
    // A %*s field is matched without being stored, yet it still counts in the result of sscanf.
    // The 1 therefore says that the fixed text before it fitted, whichever file the loader had
    // reached when it hit the limit.
    CHECK(sscanf(err, "*Inherit chain too deep: > 12 when trying to load %*s") == 1);
    err = catch(load_object("/objects/lib/chain1"));
    CHECK(err);
    CHECK(sscanf(err, "*Inherit chain too deep: > 12 when trying to load %*s") == 1);
    // a chain within the limit loads
    CHECK(load_object("/objects/lib/chain4")->depth() == 14);
    err = catch(load_object("/objects/lib/inherits_missing"));
    CHECK_EQ(err, "*Inherited file '/objects/lib/no_such_parent' does not exist!\n");
    return 1;
}

mixed test_create_errors_and_self_destruction() {
    mixed err = catch(load_object("/objects/lib/create_error"));
    CHECK_EQ(err, "create failed\n");
    // the object stays loaded: it was in the table before create ran
    CHECK(find_object("/objects/lib/create_error"));
    CHECK(find_object("/objects/lib/create_error")->alive());
    // An object that destructs itself in create() leaves nothing to return, so loading and cloning
    // both give 0 without an error.
    CHECK(!load_object("/objects/lib/create_destructs"));
    CHECK(!find_object("/objects/lib/create_destructs"));
    CHECK(!clone_object("/objects/lib/create_destructs"));
    return 1;
}

mixed test_errors_inside_a_compilation_reach_the_catch() {
    mixed err = catch(load_object("/objects/lib/override_throws"));
    CHECK_EQ(err, "override check failed\n");
    // An aborted compilation must not leave a half-made object behind under its name.
    CHECK(!find_object("/objects/lib/override_throws"));
    // the compiler is free again
    CHECK(load_object("/objects/lib/chain14"));
    return 1;
}

mixed test_valid_object_refusal() {
    mixed err = catch(load_object("/objects/lib/denied"));
    CHECK_EQ(err, "*master object: valid_object() denied permission to load '/objects/lib/denied'.\n");
    // A refused object has to be out of the table again, or find_object() would hand it out
    // despite the refusal.
    CHECK(!find_object("/objects/lib/denied"));
    return 1;
}

mixed test_illegal_paths() {
    string long = "/objects/lib/";
    mixed err;
    // The name is completed with a leading slash and .c before it is checked, so the message shows
    // the completed form and not the one that was passed in.
    CHECK_EQ(catch(load_object("/objects/../secure/master")), "*Illegal path name '/objects/../secure/master.c'.\n");
    CHECK_EQ(catch(load_object("objects/lib/a:b")), "*Illegal path name '/objects/lib/a:b.c'.\n");
    // This path would lead back to a room that exists, but any ".." component is refused without
    // being resolved.
    CHECK_EQ(catch(load_object("/objects/lib/../lib/room")), "*Illegal path name '/objects/lib/../lib/room.c'.\n");
    // a name that only looks like a parent is an ordinary (missing) file
    CHECK(!load_object("/objects/lib/.."));
    // names beyond the limit are refused, never cut to another name
    for (int i = 0; i < 25; i++)
        long += "abcdefghij";
    // The prefix has 13 characters and the loop adds 25 times 10, so the name is 263 characters
    // long before .c is added.
    err = catch(load_object(long));
    CHECK(err);
    CHECK(sscanf(err, "*Illegal path name %*s") == 1);
    return 1;
}

// No file stands behind /virtual/lamp: the master's compile_object supplies the object, and the
// driver then gives it the requested name. The load passes a clone flag of 0 and the clone a flag
// of 1 together with the extra arguments, which the made object keeps so that they can be read
// back here.
mixed test_virtual_objects() {
    object v = load_object("/virtual/lamp");
    object c;
    CHECK(v);
    CHECK_EQ(file_name(v), "/virtual/lamp");
    CHECK(virtualp(v));
    CHECK(!clonep(v));
    CHECK_EQ(v->query_made_as(), "/virtual/lamp");
    CHECK_EQ(v->query_made_clone(), 0);
    CHECK(find_object("/virtual/lamp") == v);
    c = clone_object("/virtual/lamp", "lit");
    CHECK(c);
    CHECK(clonep(c));
    CHECK(virtualp(c));
    CHECK_EQ(c->query_made_clone(), 1);
    CHECK_EQ(listing(c->query_made_args()), "lit");
    // As with %*s, the skipped number counts as one match.
    CHECK(sscanf(file_name(c), "/virtual/lamp#%*d") == 1);
    // create ran once, when the base was cloned
    CHECK_EQ(c->query_creates(), 1);
    return 1;
}

mixed test_object_list_and_children() {
    object c = clone_object("/objects/lib/room");
    object *all = objects();
    int seen_bp, seen_clone;
    foreach (object o in all) {
        if (o == c)
            seen_clone++;
        if (o == find_object("/objects/lib/room"))
            seen_bp++;
    }
    // Counting instead of setting a flag also catches an object that is listed twice.
    CHECK_EQ(seen_bp, 1);
    CHECK_EQ(seen_clone, 1);
    seen_clone = 0;
    // children() may give the blueprint along with its clones, so both kinds of name are accepted
    // and anything else is reported as a stranger.
    foreach (object o in children("/objects/lib/room"))
        if (o == c)
            seen_clone++;
        else if (o != find_object("/objects/lib/room") && sscanf(file_name(o), "/objects/lib/room#%*d") != 1)
            return "stranger in children(): " + file_name(o);
    CHECK_EQ(seen_clone, 1);
    destruct(c);
    // After the destruct c reads as 0, so this comparison finds an entry of the list that has
    // become 0 as well.
    foreach (object o in objects())
        if (o == c)
            return "destructed object still listed";
    return 1;
}

mixed test_preloaded_by_epilog() {
    CHECK(find_object("/objects/lib/preloaded"));
    // the failing preload was reported and the others still went on
    CHECK(find_object("/objects/lib/preload_error"));
    return 1;
}

// When a room is destructed, each object in it gets a move_or_destruct() call with the room's own
// environment as the destination. An object that is still inside afterwards is destructed along
// with the room. None of the objects here is living, so moving them triggers no init() and the log
// holds only the ":mod" entries.
mixed test_destruct_moves_inventory_out() {
    object outer = clone_object("/objects/lib/room");
    object room = clone_object("/objects/lib/room");
    object mover = clone_object("/objects/lib/thing");
    object stayer = clone_object("/objects/lib/thing");
    "/objects/lib/log"->clear();
    mover->set_name("mover");
    stayer->set_name("stayer");
    stayer->set_stay(1);
    room->move(outer);
    mover->move(room);
    stayer->move(room);
    destruct(room);
    CHECK(!room);
    // The object that came in last is asked first, so stayer is logged before mover.
    CHECK_EQ("/objects/lib/log"->query(), "stayer:mod,mover:mod");
    CHECK(mover);
    CHECK(environment(mover) == outer);
    CHECK(!stayer);
    CHECK_EQ("/objects/lib/log"->query(), "stayer:mod,mover:mod");
    return 1;
}

mixed test_only_this_object_in_move_or_destruct() {
    object room = clone_object("/objects/lib/room");
    object bad = clone_object("/objects/lib/mod_destructs_other");
    object victim = clone_object("/objects/lib/thing");
    "/objects/lib/log"->clear();
    // The victim goes in before bad, so bad is asked first and makes its attempt while the victim
    // still exists.
    victim->move(room);
    bad->move(room);
    bad->set_victim(victim);
    destruct(room);
    CHECK(!room);
    CHECK(!bad);
    CHECK(!victim);
    // The error text ends in a newline, and the log then puts its comma before the next entry. The
    // victim is still asked in its turn, but the room has no environment, so dest is 0 and it
    // stays and is destructed.
    CHECK_EQ("/objects/lib/log"->query(), "*Only this_object() can be destructed from move_or_destruct.\n,thing:mod");
    return 1;
}
