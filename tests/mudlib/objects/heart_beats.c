// Heart-beat intervals, removal during a pass, errors and self-destruction.
#include "/include/test.h"

function done;
object a, b, c;

void check_intervals() {
    // b beats every third pass: when a has 9 beats b has 3
    evaluate(done, a->query_beats() >= 9 && b->query_beats() * 3 == a->query_beats() - a->query_beats() % 3
             ? 1 : "a " + a->query_beats() + ", b " + b->query_beats());
    a->stop();
    b->stop();
}

void watch_intervals() {
    if (a->query_beats() >= 9)
        check_intervals();
    else
        call_out("watch_intervals", 1);
}

mixed test_intervals(function d) {
    done = d;
    a = clone_object("/objects/lib/beater");
    b = clone_object("/objects/lib/beater");
    a->start(1);
    b->start(3);
    CHECK_EQ(a->query_hb(), 1);
    CHECK_EQ(b->query_hb(), 3);
    call_out("watch_intervals", 1);
    return WAIT;
}

mixed test_negative_interval() {
    object x = clone_object("/objects/lib/beater");
    x->start(-1);
    CHECK_EQ(x->query_hb(), 1);
    x->start(5);
    CHECK_EQ(x->query_hb(), 5);
    // a negative interval on an object that has a heart beat fails
    x->start(-1);
    CHECK_EQ(x->query_hb(), 5);
    x->stop();
    CHECK_EQ(x->query_hb(), 0);
    CHECK_EQ(query_heart_beat(x), 0);
    return 1;
}

void check_removal() {
    int bb = b->query_beats(), cc = c->query_beats();
    b->stop();
    c->stop();
    evaluate(done, a->query_beats() == 1 && bb == cc ? 1
             : "a " + a->query_beats() + ", b " + bb + ", c " + cc);
}

mixed test_removal_of_an_earlier_entry_during_a_pass(function d) {
    done = d;
    a = clone_object("/objects/lib/beater");
    b = clone_object("/objects/lib/beater");
    c = clone_object("/objects/lib/beater");
    a->start(1);
    b->start(1);
    c->start(1);
    // b removes a (before it in the table) during the first pass
    b->set_stop_other(a);
    call_out("check_removal", 7);
    return WAIT;
}

void check_errors() {
    int found;
    foreach (mapping e in master()->query_errors())
        if (e["file"] == "/objects/lib/beater.c")
            found++;
    evaluate(done, !a && b && b->query_hb() == 0 && b->query_beats() == 2 && c->query_beats() > 3 && found == 1
             ? 1 : "a " + show(a) + ", b beats " + b->query_beats() + " hb " + b->query_hb()
             + ", c " + c->query_beats() + ", errors " + found);
    c->stop();
}

mixed test_self_destruction_and_errors_in_heart_beat(function d) {
    done = d;
    master()->clear_errors();
    a = clone_object("/objects/lib/beater");
    b = clone_object("/objects/lib/beater");
    c = clone_object("/objects/lib/beater");
    a->set_mode(1);
    b->set_mode(2);
    a->start(1);
    b->start(1);
    c->start(1);
    call_out("check_errors", 12);
    return WAIT;
}

mixed test_heart_beats_list_and_cloning_switches_blueprint_off() {
    object bp = load_object("/objects/lib/beater");
    int listed;
    bp->start(2);
    foreach (object o in heart_beats())
        if (o == bp)
            listed++;
    CHECK_EQ(listed, 1);
    clone_object("/objects/lib/beater");
    CHECK_EQ(bp->query_hb(), 0);
    foreach (object o in heart_beats())
        if (o == bp)
            return "blueprint still listed";
    return 1;
}
