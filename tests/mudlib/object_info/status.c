// The status reports (debug_info, mud_status, memory and network
// figures, the object dump), the configuration slots, events, the garbage
// list and the small object and file queries.
#include "/include/test.h"

#define LISTENER "/object_info/lib/listener"

int heard_myself;
mixed garbage_holder;

void event_ping(object from, mixed arg) { heard_myself++; }

// Whether the text contains the part.
int has(string text, string part) {
    string a, b;
    return text == part || sscanf(text, "%s" + part + "%s", a, b) == 2
           || sscanf(text, part + "%s", b) == 1 || sscanf(text, "%s" + part, a) == 1;
}

mixed test_debug_info_of_an_object() {
    object ob = clone_object(LISTENER);
    string s = debug_info(0, ob);
    CHECK(has(s, "O_HEART_BEAT      : FALSE\nO_IS_WIZARD       : FALSE\n"));
    CHECK(has(s, "O_CLONE           : TRUE\n"));
    CHECK(has(s, "O_WILL_RESET: "));
    CHECK(has(s, "name        : '/object_info/lib/listener#"));
    CHECK(has(s, "total light : 0\nnext_reset  : "));
    CHECK(has(s, "next_all    : OBJ(/"));
    CHECK(has(s, "This object is the head of the object list.\n")
          || has(s, "Previous object in object list: OBJ(/"));
    return 1;
}

mixed test_debug_info_of_a_program() {
    string s = debug_info(1, load_object(LISTENER));
    CHECK(has(s, "program ref's "));
    CHECK(has(s, "Name /object_info/lib/listener.c\n"));
    CHECK(has(s, "num vars 3 (18)\n"));
    CHECK(has(s, "num inherits 0 (0)\n"));
    CHECK(has(s, "total size "));
    return 1;
}

mixed test_debug_info_of_variables() {
    object ob = clone_object(LISTENER);
    ob->set_spoiler();
    CHECK_EQ(debug_info(2, ob), "heard: 0\nargs: 0\nspoiler: 1\n");
    CHECK_EQ(catch(debug_info(3, ob)), "*Bad Argument 1 to debug_info()\n");
    CHECK_EQ(catch(debug_info(-1, ob)), "*Bad Argument 1 to debug_info()\n");
    return 1;
}

mixed test_mud_status() {
    string s = mud_status(0), v = mud_status(1);
    CHECK(has(s, "Sentences:\t\t\t"));
    CHECK(has(s, "Objects:\t\t\t"));
    CHECK(has(s, "Mappings(nodes):\t\t"));
    CHECK(has(s, "Interactives:\t\t\t       0        0\n"));
    CHECK(has(s, "\t\t\t\t\t --------\nTotal:\t\t\t\t\t "));
    CHECK(has(v, "Open-file-test succeeded.\n"));
    CHECK(has(v, "current working directory: "));
    CHECK(has(v, "add_message statistics\n------------------------------\nCalls to add_message: "));
    CHECK(!has(v, "Total:"));
    CHECK_EQ(malloc_status(), "Using system malloc.\n");
    return 1;
}

mixed test_network_stats() {
    mapping m = network_stats();
    int n;
    foreach (string k, int v in m)
        n++;
    CHECK_EQ(n, 8);   // no ports in the test world
    CHECK_EQ(m["outgoing volume sockets"], 0);
    CHECK(m["incoming packets total"] >= 0);
    return 1;
}

mixed test_dumpallobj() {
    dumpallobj("/object_info/dump.txt");
    CHECK(file_length("/object_info/dump.txt") > 3);
    dumpallobj();
    CHECK(file_length("/OBJ_DUMP") > 3);
    CHECK_EQ(catch(dumpallobj("/secret/dump")), "*Invalid path '/secret/dump' for writing.\n");
    CHECK_EQ(catch(dumpallobj("/no/such/dir/dump")), "*Unable to open '/no/such/dir/dump' for writing.\n");
    return 1;
}

mixed test_get_config() {
    CHECK_EQ(get_config(36), 256);
    CHECK_EQ(get_config(21), 1000);
    CHECK_EQ(catch(get_config(39)), "*Bad argument to get_config()\n");
    CHECK_EQ(catch(get_config(-1)), "*Bad argument to get_config()\n");
    CHECK_EQ(catch(get_config(-2147483648)), "*Bad argument to get_config()\n");
    return 1;
}

mixed test_event_to_an_object_and_its_inventory() {
    object room = clone_object(LISTENER), a = clone_object(LISTENER), b = clone_object(LISTENER);
    a->move_into(room);
    move_object(room);
    b->move_into(room);
    event(room, "ping", 5);
    CHECK_EQ(room->query_heard(), 1);
    CHECK_EQ(listing(room->query_args()), listing(({ this_object(), 5 })));
    CHECK_EQ(a->query_heard(), 1);
    CHECK_EQ(b->query_heard(), 1);
    CHECK_EQ(heard_myself, 0);
    return 1;
}

mixed test_event_skips_objects_destructed_meanwhile() {
    object room = clone_object(LISTENER), *l = ({ });
    int i, total;
    for (i = 0; i < 4; i++) {
        object o = clone_object(LISTENER);
        o->move_into(room);
        o->set_spoiler();
        l += ({ o });
    }
    event(room, "ping");
    foreach (object o in l)
        if (o)
            total += o->query_heard();
    CHECK_EQ(total, 1);
    return 1;
}

mixed test_event_to_an_array() {
    object a = clone_object(LISTENER), b = clone_object(LISTENER);
    event(({ a, 0, "x", b, a }), "ping", "arg");
    CHECK_EQ(a->query_heard(), 2);
    CHECK_EQ(b->query_heard(), 1);
    event(({ }), "ping");
    event(({ a }), "nothing_defines_this");
    return 1;
}

mixed test_get_garbage() {
    object kept = clone_object(LISTENER), *g;
    string loose = file_name(clone_object(LISTENER));
    int found_kept, found_loose;
    kept->move_into(this_object());
    g = get_garbage();
    foreach (object o in g) {
        if (o == kept)
            found_kept++;
        if (file_name(o) == loose)
            found_loose++;
    }
    CHECK_EQ(found_kept, 0);
    CHECK_EQ(found_loose, 1);
    return 1;
}

mixed test_flags_and_small_queries() {
    CHECK_EQ(wizardp(this_object()), 0);
    enable_wizard();   // not interactive: nothing happens
    CHECK_EQ(wizardp(this_object()), 0);
    disable_wizard();
    CHECK_EQ(compressedp(this_object()), 0);
    return 1;
}

mixed test_file_length() {
    CHECK_EQ(file_length("/object_info/lib/three_lines.txt"), 3);
    CHECK_EQ(file_length("/object_info/lib"), -2);
    CHECK_EQ(file_length("/object_info/lib/no_such_file"), -1);
    CHECK_EQ(file_length("/secret/x"), -1);
    CHECK_EQ(file_length("/../etc/passwd"), -1);
    CHECK_EQ(file_length(""), -2);
    return 1;
}
