// Many call_outs due at the same time: scheduling them costs the same at
// any number, and they keep their order, handles and find_call_out answers.
// (Scheduled one by one behind a list walk, the volume below takes far
// longer than the runner allows for a whole file.)
#include "/include/test.h"
#define LOG "/world/lib/log"
#define CROWDS 10
#define EACH 20000

function done;

mixed test_many_equal_delays() {
    object t = clone_object("/world/lib/timer");
    object *crowds = ({ });
    object c;
    int first, last, h, i;
    first = t->later("x", 5);
    for (i = 0; i < CROWDS; i++) {
        c = clone_object("/world/lib/crowd");
        crowds += ({ c });
        h = c->many(EACH, 5);
    }
    last = t->later("y", 5);
    CHECK_EQ(find_call_out(h), 5);
    CHECK_EQ(t->find(first), 5);
    CHECK_EQ(t->find(last), 5);
    CHECK_EQ(t->find("ran"), 5);
    CHECK_EQ(t->remove(last), 5);
    CHECK_EQ(t->find(last), -1);
    CHECK_EQ(t->find(first), 5);
    CHECK_EQ(remove_call_out(h), 5);
    CHECK_EQ(find_call_out(h), -1);
    foreach (c in crowds)
        destruct(c);
    t->remove_all();
    return 1;
}

void check_order() {
    string got = LOG->query();
    evaluate(done, got == "a,b,c,d,e,f,g" ? 1 : "order was " + got);
}

// Entries of one slot due at different times: equal ones keep the order
// they were made in, behind the earlier ones and in front of the later.
mixed test_order_within_one_slot(function d) {
    object t = clone_object("/world/lib/timer");
    int hc, hd, hx;
    done = d;
    LOG->clear();
    t->later("g", 66);
    t->later("b", 2);
    t->later("e", 34);
    hc = t->later("c", 2);
    t->later("f", 34);
    hx = t->later("x", 2);
    CHECK_EQ(t->remove(hx), 2);
    hd = t->later("d", 2);
    CHECK_EQ(hd & 31, hc & 31);
    CHECK_EQ(t->find(hd), 2);
    CHECK_EQ(t->find(hc), 2);
    t->later("a", 1);
    call_out("check_order", 70);
    return WAIT;
}
