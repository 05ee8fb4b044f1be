// Wrong types, extreme numbers, destructed objects and shadowed objects
// given to the object, status, time and math efuns: each call gives a
// result or an LPC error, and the driver carries on.
#include "/include/test.h"

#define LISTENER "/object_info/lib/listener"

object gone_ob() {
    object o = clone_object(LISTENER);
    destruct(o);
    return o;   // reads as 0
}

// Most answers are not looked at here: a case passes if control comes back, by a result or by an
// error. The checks at the end show that the loop finished and that a shadowed object still works.
mixed test_every_case_returns_or_raises() {
    object live = clone_object(LISTENER), dead = gone_ob();
    object shadowed = clone_object("/shadows/lib/target");
    // Declared mixed, so the compiler can't know the types and the efuns meet the bad values at
    // run time. The two numbers are the ends of the 32-bit int range.
    mixed x = "text", big = 2147483647, low = -2147483648;
    function *cases;
    int i;
    // The shadow must be in place before the cases run, since those given shadowed are meant to
    // meet an object with a shadow on it.
    clone_object("/shadows/lib/shadow")->attach(shadowed, "s");
    // Building the list runs none of the calls. A functional can't use the locals of its function
    // directly, so $(...) stores their values in it now, and the call itself happens later, inside
    // the catch.
    cases = ({
        (: call_stack($(x)) :), (: call_stack($(big)) :), (: previous_object($(big)) :),
        (: previous_object($(x)) :), (: all_previous_objects() :),
        (: functions($(dead), 1) :), (: variables($(x), 0) :), (: functions($(shadowed), 1) :),
        (: inherits($(big), $(live)) :), (: inherits("", $(live)) :), (: inherits("/", $(dead)) :),
        (: function_exists("", $(live)) :), (: function_exists("name", $(dead)) :),
        (: function_exists("name", $(shadowed)) :), (: function_exists($(big)) :),
        (: function_profile($(dead)) :), (: program_info($(x)) :), (: program_info($(shadowed)) :),
        (: replaceable($(live), ({ 0, ({ }), ([ ]) })) :), (: replaceable($(dead)) :),
        (: function_owner($(x)) :), (: fetch_variable($(big)) :), (: store_variable($(big), 1) :),
        (: copy($(dead)) :), (: refs($(dead)) :),
        (: debug_info($(big), $(live)) :), (: debug_info($(low), $(live)) :), (: debug_info(0, $(dead)) :),
        (: debug_info(2, $(shadowed)) :), (: debug_info(1, $(shadowed)) :), (: debug_info($(x), $(live)) :),
        (: dumpallobj("") :), (: dumpallobj("/") :), (: dumpallobj($(big)) :),
        (: memory_info($(big)) :), (: memory_info($(dead)) :), (: memory_info($(shadowed)) :),
        (: mud_status($(low)) :), (: mud_status($(x)) :), (: network_stats() :),
        (: event(0, "ping") :), (: event(({ 1, "x", 0, $(dead) }), "ping") :), (: event($(live), $(big)) :),
        (: event($(shadowed), "ping", 1, 2, 3) :), (: get_config($(x)) :), (: get_config($(big)) :),
        (: wizardp($(dead)) :), (: compressedp($(x)) :), (: file_length($(big)) :),
        (: file_length("/object_info/lib/../../../../../../etc/passwd") :),
        (: localtime($(low)) :), (: localtime($(big)) :), (: ctime($(low)) :), (: ctime($(x)) :),
        (: zonetime("", $(low)) :), (: zonetime($(big), 0) :), (: is_daylight_savings_time("UTC", $(big)) :),
        (: random($(big)) :), (: random($(x)) :), (: sqrt($(big)) :), (: pow(-8.0, 0.333) :),
        (: exp(-1000.0) :), (: log(-0.0) :), (: error($(big)) :),
        (: shadow($(dead), 1) :), (: shadow($(live), 0) :), (: query_shadowing($(dead)) :),
        (: remove_shadow($(live)) :), (: remove_shadow($(dead)) :), (: query_replaced_program($(dead)) :),
        (: replace_program($(big)) :), (: get_garbage() :), (: memory_summary() :),
    });
    foreach (function f in cases) {
        catch(evaluate(f));
        // Stands outside the catch, so a case that raised an error is counted like one that
        // returned.
        i++;
    }
    CHECK_EQ(i, count(cases));
    // the shadowed object still answers through its shadow
    CHECK_EQ(shadowed->name(), "s(target)");
    return 1;
}

// Pins down the outcome of some of the calls that the test above merely survives.
mixed test_selected_answers() {
    object live = clone_object(LISTENER);
    mixed big = 2147483647, x = "text";
    // A depth beyond the chain of callers is no error; the answer is 0. Negative depths are
    // another matter and raise one.
    CHECK_EQ(previous_object(big), 0);
    CHECK_EQ(remove_shadow(live), 0);
    CHECK_EQ(shadow(live, 0), 0);
    CHECK_EQ(catch(debug_info(big, live)), "*Bad Argument 1 to debug_info()\n");
    // For these two the wording of the error is left open; it is enough that one is raised.
    CHECK(catch(memory_info(x)) != 0);
    CHECK(catch(program_info(x)) != 0);
    // The name "/" turns up as "/." in the message.
    CHECK_EQ(catch(dumpallobj("/")), "*Unable to open '/.' for writing.\n");
    // A path that climbs upwards through ".." gets -1 as its length instead of an error.
    CHECK_EQ(file_length("/object_info/lib/../../../../../../etc/passwd"), -1);
    // The answer varies from run to run, so its sign is what can be checked: the largest int as
    // range must not produce a negative number.
    CHECK(random(big) >= 0);
    return 1;
}
