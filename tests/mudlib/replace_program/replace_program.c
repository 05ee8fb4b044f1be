// replace_program: requests, their execution between backend turns, the
// variable layout after the exchange and the error cases.
#include "/include/test.h"

#define ROOM "/replace_program/lib/room"

// Kept from test_swaps_between_turns until check_swaps reports the result through it.
function done;
object r1, r2, r3, r4, gone_one, shadowing, plain;

mixed test_errors() {
    object r = clone_object(ROOM);
    CHECK_EQ(catch(r->swap("/replace_program/lib/plain")),
             "*program to replace the current with has to be inherited\n");
    CHECK_EQ(catch(r->swap("")), "*program to replace the current with has to be inherited\n");
    // A program does not count as inherited by itself, so naming the current one is refused too.
    CHECK_EQ(catch(r->swap("/replace_program/lib/room")),
             "*program to replace the current with has to be inherited\n");
    // pointer_room keeps a pointer to fa() in a variable, which rules out the exchange.
    CHECK_EQ(catch(clone_object("/replace_program/lib/pointer_room")->swap("/replace_program/lib/part_a")),
             "*cannot replace a program with function references.\n");
    CHECK_EQ(query_replaced_program(r), 0);
    CHECK_EQ(query_replaced_program(), 0);
    return 1;
}

// part_a has no function that returns its variables, so they are read from the debug_info text.
// The short form "5,6" means a match; otherwise the whole text goes into the failure message.
string fetch_a(object ob) {
    return debug_info(2, ob) == "a1: 5\na2: 6\n" ? "5,6" : debug_info(2, ob);
}

// Runs from the call_out, after the requests were carried out. The first failed condition sets
// why, and the later ones are skipped.
void check_swaps() {
    mixed *v2 = variables(r2), *v1 = variables(r1);
    string why = 0;
    // b1 and b2 stood behind a1 and a2 in the room and must move to the front with their values:
    // "b" and the "x" set by create() make "bx".
    if (listing(v2) != "b1,b2")
        why = "variables after the swap to part_b: " + listing(v2);
    else if (r2->query_b() != "bx")
        why = "values moved down: " + r2->query_b();
    else if (r2->fown() != 0 || r2->fb() != "b")
        why = "functions after the swap";
    else if (listing(v1) != "a1,a2" || fetch_a(r1) != "5,6")
        why = "swap to part_a: " + listing(v1) + " " + fetch_a(r1);
    else if (query_replaced_program(r2) != "/replace_program/lib/part_b.c")
        why = "query_replaced_program: " + show(query_replaced_program(r2));
    else if (query_replaced_program(r3) != "/replace_program/lib/part_b.c")
        why = "second request of a turn: " + show(query_replaced_program(r3));
    else if (r3->fa() != 0)
        why = "the first request of the turn was carried out";
    else if (query_replaced_program(r4) != "/replace_program/lib/part_b.c")
        why = "replace from inherited code: " + show(query_replaced_program(r4));
    else if (gone_one)
        why = "destructed object is back";
    else if (query_shadowing(shadowing) != 0 || plain->fa() != "plain")
        why = "a shadow that replaced its program still shadows";
    // why is still 0 when all conditions held, and then 1 is reported.
    evaluate(done, why ? why : 1);
}

// Makes all requests in one turn, checks that nothing has changed yet, and leaves the results to
// check_swaps.
mixed test_swaps_between_turns(function d) {
    mixed *r;
    done = d;
    r1 = clone_object(ROOM);
    r2 = clone_object(ROOM);
    r3 = clone_object(ROOM);
    r4 = clone_object(ROOM);
    gone_one = clone_object(ROOM);
    shadowing = clone_object(ROOM);
    plain = clone_object("/replace_program/lib/plain");
    // Values other than the initial 1 and 2 show that the swap keeps the variables instead of
    // initialising them again.
    r1->set_a(5, 6);
    r1->swap("replace_program/lib/part_a");          // no ".c", no "/"
    r2->swap("/replace_program/lib/part_b.c");
    r3->swap("/replace_program/lib/part_a.c");
    r3->swap("replace_program/lib/part_b");          // replaces the first
    // The request comes from code in part_b, yet it must replace the program of the whole object.
    r4->swap_from_inherited_code("/replace_program/lib/part_b");
    gone_one->swap("/replace_program/lib/part_a");
    // Destructed with its request still pending; check_swaps expects the variable to stay 0.
    destruct(gone_one);
    // While the shadow stands, its fa() would answer "a" for plain. part_a has that function too,
    // so only the end of the shadow brings back "plain".
    shadowing->attach(plain);
    shadowing->swap("/replace_program/lib/part_a");
    // nothing changes before the turn ends
    CHECK_EQ(r2->fown(), "own");
    // All six variables of the room are still there: a1, a2, b1, b2, own and own_text.
    CHECK_EQ(count(variables(r2)), 6);
    CHECK_EQ(query_replaced_program(r2), 0);
    // no pointers to the functions of an object waiting for its swap
    r = clone_object(ROOM)->swap_then_pointer("/replace_program/lib/part_a");
    CHECK_EQ(r[0], "*cannot bind an lfun fp to an object with a pending replace_program()\n");
    // The delay moves the checks to a later turn; WAIT tells the caller that the result will come
    // through d.
    call_out("check_swaps", 1);
    return WAIT;
}
