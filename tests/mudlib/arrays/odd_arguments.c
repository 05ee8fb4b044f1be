// Every array and mapping efun called with every pairing of odd values:
// each call either answers or raises an LPC error, and the driver goes on.
#include "/include/test.h"

// Feeds mismatched values to efuns under catch, so the real check is that the run reaches its end,
// whatever the calls answer. One test uses one and two arguments, the other passes four to the
// efuns that take callbacks or options. Both draw on odd_values.
class point { int x; }

mixed *odd_values() {
    return ({ 0, -1, 2147483647, -2147483648, 1.5, "", "abc", "/", ({ }), ({ 0, "a", ({ }) }),
              ([ ]), ([ "/" : 1, 2 : ({ }) ]), (: 1 :), (: $1 :), (: throw("x") :),
              this_object(), allocate_buffer(2), new(class point), "no_such_function" });
}

mixed test_no_pairing_crashes() {
    mixed *efuns = ({
        (: allocate :), (: sizeof :), (: member_array :), (: filter :), (: map :),
        (: sort_array :), (: unique_array :), (: keys :), (: values :), (: map_delete :),
        (: allocate_mapping :), (: unique_mapping :), (: match_path :),
        (: deep_inherit_list :), (: shallow_inherit_list :), (: allocate_buffer :),
    });
    // The 19 values are built once and shared, so changes persist: map_delete with "/" removes
    // that key from the mapping later calls receive. With 16 efuns this makes 16 * 19 * (1 + 19) =
    // 6080 calls.
    mixed *v = odd_values();
    int answered, raised;
    foreach (function f in efuns) {
        foreach (mixed a in v) {
            if (catch(evaluate(f, a)))
                raised++;
            else
                answered++;
            foreach (mixed b in v) {
                if (catch(evaluate(f, a, b)))
                    raised++;
                else
                    answered++;
            }
        }
    }
    CHECK(answered > 100);
    CHECK(raised > 100);
    return 1;
}

mixed test_three_and_four_arguments() {
    mixed *efuns = ({ (: member_array :), (: filter :), (: map :), (: sort_array :),
                      (: unique_array :), (: unique_mapping :) });
    mixed *v = odd_values(), *small = ({ 0, 1, -1, "a", "/arrays/odd_arguments", this_object(), 2 });
    int calls;
    foreach (function f in efuns)
        foreach (mixed a in v)
            foreach (mixed b in ({ "query", (: $1 :), 1, -1 }))
                foreach (mixed c in small)
                    foreach (mixed d in ({ 0, 1, 2, 3 })) {
                        catch(evaluate(f, a, b, c, d));
                        // Counts calls whether or not they raised: 6 * 19 * 4 * 7 * 4 = 12768.
                        calls++;
                    }
    CHECK(calls > 1000);
    return 1;
}

// Target of the callback name "query", reached both through this_object() and through the path
// string in small.
int query() { return 1; }
