// call_out order and timing, handles, removal, finding, call_out_info.
#include "/include/test.h"
#define LOG "/objects/lib/log"

function done;
object timer;
void call_out_from(object t);
void call_out_args(object t, object arg);
void destruct_later(object ob);

void check_order() {
    string got = LOG->query();
    evaluate(done, got == "a,b,c,d" ? 1 : "order was " + got);
}

mixed test_zero_negative_and_equal_delays_keep_order(function d) {
    done = d;
    timer = clone_object("/objects/lib/timer");
    LOG->clear();
    timer->later("a", 0);
    timer->later("b", -5);
    timer->later("c", 0);
    timer->later("d", 1);
    call_out("check_order", 2);
    // nothing ran yet: a call_out never runs inside the code that made it
    if (LOG->query() != "")
        return "ran at once: " + LOG->query();
    return WAIT;
}

void check_timing() {
    int t = timer->query_ticks();
    timer->stop();
    evaluate(done, t == 2 ? 1 : "late call_out saw " + t + " ticks");
}

mixed test_delay_counts_seconds(function d) {
    done = d;
    timer = clone_object("/objects/lib/timer");
    timer->start_ticking();
    call_out("check_timing", 3);
    return WAIT;
}

mixed test_handles_find_and_remove(function d) {
    object t = clone_object("/objects/lib/timer");
    int h = t->later("x", 40), h2;
    CHECK(h > 0);
    CHECK_EQ(t->find(h), 40);
    CHECK_EQ(t->find("ran"), 40);
    h2 = t->later("y", 5);
    CHECK(h2 != h);
    // the name finds the first in wheel order: slot of the 5s one may come first
    CHECK(t->find("ran") == 5 || t->find("ran") == 40);
    CHECK_EQ(t->remove(h), 40);
    CHECK_EQ(t->find(h), -1);
    CHECK_EQ(t->remove(h), -1);
    CHECK_EQ(t->remove("ran"), 5);
    CHECK_EQ(t->remove("ran"), -1);
    CHECK_EQ(t->find("ran"), -1);
    t->later("z", 7);
    t->later("w", 70);
    CHECK_EQ(t->remove_all(), 0);
    CHECK_EQ(t->find("ran"), -1);
    return 1;
}

mixed test_call_out_info(function d) {
    object t = clone_object("/objects/lib/timer");
    int found;
    t->later("x", 33);
    foreach (mixed *e in call_out_info())
        if (e[0] == t) {
            found++;
            CHECK_EQ(e[1], "ran");
            CHECK_EQ(e[2], 33);
        }
    CHECK_EQ(found, 1);
    t->remove_all();
    foreach (mixed *e in call_out_info())
        if (e[0] == t)
            return "removed call_out still listed";
    return 1;
}

void check_again() {
    object t = timer;
    evaluate(done, t->query_runs() == 5 && t->query_seen_left() == 1 ? 1
             : "runs " + t->query_runs() + ", left " + t->query_seen_left());
}

mixed test_zero_delay_inside_a_call_out_waits_for_the_next_pass(function d) {
    done = d;
    timer = clone_object("/objects/lib/timer");
    call_out_from(timer);
    call_out("check_again", 10);
    return WAIT;
}

void call_out_from(object t) { t->later("unused", 100); t->remove_all(); t->again_start(); }

void check_dead() {
    string got = LOG->query();
    evaluate(done, got == "ob:1,0:2" ? 1 : "log was " + got);
}

mixed test_destructed_objects_are_dropped(function d) {
    object t = clone_object("/objects/lib/timer"), gone = clone_object("/objects/lib/timer");
    done = d;
    LOG->clear();
    gone->later("never", 1);
    destruct(gone);
    gone = clone_object("/objects/lib/timer");
    call_out_args(t, gone);
    return WAIT;
}

void call_out_args(object t, object arg) {
    t->schedule_with_arg(t, 1, 1);
    t->schedule_with_arg(arg, 2, 2);
    destruct(arg);
    call_out("check_dead", 4);
}

mixed test_function_pointer_call_outs(function d) {
    int h = call_out((: LOG->add("fp") :), 50);
    int found;
    foreach (mixed *e in call_out_info())
        if (e[0] == this_object() && e[2] == 50)
            found++;
    CHECK_EQ(found, 1);
    CHECK_EQ(find_call_out(h), 50);
    CHECK_EQ(remove_call_out(h), 50);
    return 1;
}

mixed test_errors_in_call_outs_reach_the_error_handler(function d) {
    done = d;
    master()->clear_errors();
    clone_object("/objects/lib/timer")->fail_later();
    call_out("check_error", 3);
    return WAIT;
}

void check_error() {
    mixed *errs = master()->query_errors();
    foreach (mapping e in errs)
        if (e["object"] && sscanf(file_name(e["object"]), "/objects/lib/timer#%*d") == 1
            && sscanf(e["error"], "*%*s") == 1 && e["file"] == "/objects/lib/timer.c") {
            evaluate(done, 1);
            return;
        }
    evaluate(done, "errors seen: " + count(errs) + (count(errs) ? " " + errs[0]["error"] + " " + show(errs[0]["object"]) + " " + errs[0]["file"] : ""));
}

void check_players() {
    string got = LOG->query();
    evaluate(done, got == "other,none,self" ? 1 : "this_player() in call_outs: " + got);
}

// The command giver saved when a call_out was made is this_player() when
// it runs; when it is gone, the object itself if it is living, else none.
mixed test_command_giver_of_call_outs(function d) {
    object giver = clone_object("/objects/lib/timer"), plain, living;
    done = d;
    LOG->clear();
    giver->make_living();             // the command giver from now on
    clone_object("/objects/lib/timer")->later_player(1);
    plain = clone_object("/objects/lib/timer");
    plain->later_player(2);
    living = clone_object("/objects/lib/timer");
    living->later_player(3);
    living->make_living();
    destruct_later(giver);
    call_out("check_players", 5);
    return WAIT;
}

void destruct_later(object ob) { call_out((: destruct($(ob)) :), 1); }
