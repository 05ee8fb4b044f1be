// Structures nested as deep as LPC code cares to make them: containers
// inside containers, arrays inside arrays.  Walking, freeing and
// destructing them must not depend on the C++ stack.
#include "/include/test.h"
#define DEPTH 300000   // far deeper than the C++ stack can recurse
#define STEP 20000     // boxes made per evaluation

function done;
object top, bottom;
int made;

void check_chain() {
    object *all = deep_inventory(top);
    // capped at the largest array, in depth-first order
    if (count(all) != 15000 || environment(all[0]) != top || environment(all[1]) != all[0]) {
        evaluate(done, "deep_inventory gave " + count(all));
        return;
    }
    if (count(deep_inventory(environment(bottom))) != 1) {
        evaluate(done, "inventory of the next to deepest wrong");
        return;
    }
    destruct(top);
    evaluate(done, top || bottom ? "destruct left the chain" : 1);
}

void grow() {
    top = bottom->wrap(top, STEP);
    made += STEP;
    if (made < DEPTH)
        call_out("grow", 0);
    else
        call_out("check_chain", 0);
}

mixed test_deep_chain_of_containers(function d) {
    done = d;
    top = bottom = clone_object("/limits/_box");
    call_out("grow", 0);
    return WAIT;
}

mixed nest(int n) {
    mixed a = 0;
    for (int i = 0; i < n; i++)
        a = ({ a });
    return a;
}

mixed nest_mapping(int n) {
    mixed m = 0;
    for (int i = 0; i < n; i++)
        m = ([ "in" : m ]);
    return m;
}

mixed test_deeply_nested_values_are_freed() {
    mixed a = nest(200000);
    mixed f = a;
    a = 0;
    f = 0;          // the last reference: the whole nest goes at once
    return 1;
}

mixed test_deeply_nested_mappings_are_freed() {
    mixed m = nest_mapping(150000);
    m = 0;
    return 1;
}

mixed test_deeply_nested_values_in_efuns() {
    mixed a = nest(100000), b;
    string s = "({";
    for (int i = 0; i < 17; i++)
        s += s;   // 262144 characters
    CHECK(catch(b = restore_variable(s)));
    CHECK(catch(s = save_variable(a)));
    s = sprintf("%O", a);
    CHECK(s[0..1] == "({");
    a = 0;
    b = 0;
    return 1;
}
