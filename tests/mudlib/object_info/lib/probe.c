// A probe that reports the call stack and its callers from where it runs.
mixed *recorded;
// Stays 0 until record_later or record_in_heart_beat sets it; record then passes its findings on
// only if it is set.
function done;

mixed *stacks() {
    return ({ call_stack(0), call_stack(1), call_stack(2), call_stack(3) });
}

mixed *previous() {
    return ({ previous_object(), previous_object(1), all_previous_objects(), previous_object(50),
              previous_object(49) });
}

mixed *relay(object other) { return other->previous(); }

string origin_here() { return origin(); }
// Adds one local call, so that origin_here sees a caller in its own object.
string origin_local() { return origin_here(); }

mixed *through_pointer() {
    function f = (: call_stack(2) :);
    return evaluate(f);
}

mixed *origins_through_pointer() {
    function f = (: call_stack(3) :);
    return evaluate(f);
}

void record() {
    // The callbacks rely on this order: function names, origins, previous object, all previous
    // objects.
    recorded = ({ call_stack(2), call_stack(3), previous_object(), all_previous_objects() });
    if (done)
        evaluate(done, recorded);
}

void heart_beat() {
    // Switched off first, so that one beat gives one report.
    set_heart_beat(0);
    record();
}

void record_later(function f) {
    done = f;
    call_out("record", 0);
}

void record_in_heart_beat(function f) {
    done = f;
    set_heart_beat(1);
}
