// Which definition runs: overrides through three levels, prototypes
// filled in below, nomask functions, own definitions of private names,
// scoped calls by path and by type name, and calls by name.
#include "/include/test.h"

inherit "/lang/lib/parent";
inherit "/lang/lib/object";

int hook() { return 21; }
string level() { return "child>" + ::level(); }
string secret() { return "child secret"; }

mixed test_overrides_through_levels() {
    CHECK(level() == "child>parent>grand");
    CHECK(parent::level() == "parent>grand");
    CHECK(deep_only() == "deep" && ::deep_only() == "deep");   // two levels up
    CHECK(parent::deep_only() == "deep");
    CHECK(this_object()->level() == "child>parent>grand");
    return 1;
}

mixed test_prototype_filled_by_the_inheriting_program() {
    CHECK(calls_hook() == 42);     // grand's code reaches this hook
    // In the object of grand itself the prototype stays undefined.
    CHECK(catch(find_object("/lang/lib/grand")->calls_hook()) ==
          "*Undefined function called: hook\n");
    return 1;
}

mixed test_own_definition_takes_a_private_name() {
    // An own definition takes over the name of an inherited private
    // function, for the inherited code as well.
    CHECK(tell_secret() == "child secret");
    CHECK(secret() == "child secret");
    return 1;
}

mixed test_visibility_by_name() {
    CHECK(guarded() == "guarded" && fixed() == "fixed");
    CHECK(this_object()->guarded() == "guarded");     // from inside the object
    return 1;
}

mixed test_scoped_by_type_name() {
    CHECK(object::kind() == "object file");
    CHECK(kind() == "object file");
    return 1;
}
