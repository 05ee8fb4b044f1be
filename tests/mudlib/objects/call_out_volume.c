// Many call_outs due at the same time: scheduling them costs the same at
// any number, and they keep their order, handles and find_call_out answers.
// (Scheduled one by one behind a list walk, the volume below takes far
// longer than the runner allows for a whole file.)
#include "/include/test.h"
#define LOG "/objects/lib/log"
#define CROWDS 15
#define EACH 20000

function done;
object timer, *crowds = ({ });
int first, last, h;

void check_many() {
    mixed why = 0;
    int left = timer->find(first);
    if (find_call_out(h) != left)
        why = "find_call_out(last handle) " + find_call_out(h) + ", wanted " + left;
    else if (timer->find(last) != left)
        why = "the last not due with the others";
    else if (timer->remove(last) != left || timer->find(last) != -1 || timer->find(first) != left)
        why = "remove by handle";
    foreach (object c in crowds)
        destruct(c);
    timer->remove_all();
    evaluate(done, why || 1);
}

void add_crowd() {
    object c = clone_object("/objects/lib/crowd");
    crowds += ({ c });
    // every crowd is due with the first: one slot, one due time
    h = c->many(EACH, timer->find(first));
    if (count(crowds) < CROWDS) {
        call_out("add_crowd", 0);
    } else {
        last = timer->later("y", timer->find(first));
        check_many();
    }
}

mixed test_many_equal_due_times(function d) {
    done = d;
    timer = clone_object("/objects/lib/timer");
    first = timer->later("x", 40);
    call_out("add_crowd", 0);
    return WAIT;
}

void check_order() {
    string got = LOG->query();
    evaluate(done, got == "a,b,c,d,e,f,g" ? 1 : "order was " + got);
}

// Entries of one slot due at different times: equal ones keep the order
// they were made in, behind the earlier ones and in front of the later.
mixed test_order_within_one_slot(function d) {
    object t = clone_object("/objects/lib/timer");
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
