// Chains of shadows: how calls pass through them, removal from any place
// in the chain, destruction during a call, refusals, and messages.
#include "/include/test.h"

// Builds chains of shadow objects over one target and checks, after each change, what a call on
// the target returns and which neighbours shadow() and query_shadowing() report. The tests share
// t, s1, s2 and s3, which make_chain() refills with fresh, unconnected clones, so a test calls it
// before it attaches the shadows it wants. The nested text from name() spells out the order of the
// chain, the newest shadow outermost.
#define TARGET "/shadows/lib/target"
#define SHADOW "/shadows/lib/shadow"

object t, s1, s2, s3;

void make_chain() {
    t = clone_object(TARGET);
    s1 = clone_object(SHADOW);
    s2 = clone_object(SHADOW);
    s3 = clone_object(SHADOW);
}

mixed test_chain_of_three() {
    make_chain();
    CHECK_EQ(s1->attach(t, "s1"), t);
    CHECK_EQ(s2->attach(t, "s2"), s1);   // the former top
    CHECK_EQ(s3->attach(t, "s3"), s2);
    CHECK_EQ(t->name(), "s3(s2(s1(target)))");
    CHECK_EQ(t->plain(), "plain");       // not overridden: reaches the target
    // shadow(ob, 0) looks one step up, towards the newest shadow, and query_shadowing() one step
    // down. Both give 0 at their end of the chain.
    CHECK_EQ(shadow(t, 0), s1);
    CHECK_EQ(shadow(s1, 0), s2);
    CHECK_EQ(shadow(s3, 0), 0);
    CHECK_EQ(query_shadowing(s1), t);
    CHECK_EQ(query_shadowing(s3), s2);
    CHECK_EQ(query_shadowing(t), 0);
    return 1;
}

mixed test_removal_in_the_middle() {
    make_chain();
    s1->attach(t, "s1");
    s2->attach(t, "s2");
    s3->attach(t, "s3");
    // Taking out s2 must join its neighbours in both directions, and s2 must keep no link of its
    // own, so a second removal answers 0.
    CHECK_EQ(remove_shadow(s2), 1);
    CHECK_EQ(t->name(), "s3(s1(target))");
    CHECK_EQ(query_shadowing(s3), s1);
    CHECK_EQ(shadow(s1, 0), s3);
    CHECK_EQ(query_shadowing(s2), 0);
    CHECK_EQ(shadow(s2, 0), 0);
    CHECK_EQ(remove_shadow(s2), 0);
    return 1;
}

mixed test_removal_of_the_top_and_the_bottom() {
    make_chain();
    s1->attach(t, "s1");
    s3->attach(t, "s3");
    CHECK_EQ(remove_shadow(s3), 1);
    CHECK_EQ(t->name(), "s1(target)");
    // remove_shadow() also takes the shadowed object: s1 is the only shadow left, so passing t
    // detaches it.
    CHECK_EQ(remove_shadow(t), 1);
    CHECK_EQ(t->name(), "target");
    CHECK_EQ(query_shadowing(s1), 0);
    CHECK_EQ(remove_shadow(t), 0);
    return 1;
}

// The target has no vanish(), so each call on t runs in the topmost shadow, which destructs itself
// and still returns its text.
mixed test_shadow_destructed_during_a_call_through_it() {
    make_chain();
    s1->attach(t, "s1");
    s2->attach(t, "s2");
    s3->attach(t, "s3");
    CHECK_EQ(t->vanish(), "gone");       // s3 takes the call and goes
    CHECK_EQ(s3, 0);
    CHECK_EQ(t->name(), "s2(s1(target))");
    CHECK_EQ(shadow(s2, 0), 0);
    CHECK_EQ(t->vanish(), "gone");
    CHECK_EQ(t->name(), "s1(target)");
    return 1;
}

mixed test_destructing_the_shadowed_object_takes_its_shadows() {
    make_chain();
    s1->attach(t, "s1");
    s2->attach(t, "s2");
    destruct(t);
    CHECK_EQ(s1, 0);
    CHECK_EQ(s2, 0);
    CHECK(s3 != 0);   // not part of the chain
    return 1;
}

mixed test_destructing_a_middle_shadow_joins_the_chain() {
    make_chain();
    s1->attach(t, "s1");
    s2->attach(t, "s2");
    s3->attach(t, "s3");
    destruct(s2);
    CHECK_EQ(t->name(), "s3(s1(target))");
    CHECK_EQ(query_shadowing(s3), s1);
    return 1;
}

// The call is made on t but runs in s1, so s1 heads the object stack and this test follows
// directly as the caller.
mixed test_call_stack_and_previous_object_through_a_shadow() {
    mixed *r;
    make_chain();
    s1->attach(t, "s1");
    r = t->stack_here();
    CHECK_EQ(r[0][0], s1);
    CHECK_EQ(r[0][1], this_object());
    CHECK_EQ(r[1], this_object());
    CHECK_EQ(r[2][0], "call_other");
    return 1;
}

mixed test_applies_reach_the_shadow() {
    make_chain();
    s1->attach(t, "s1");
    tell_object(t, "hello\n");
    CHECK_EQ(listing(s1->query_told()), "s1:hello\n");
    // the target's own query_told is hidden behind the shadow's: once the
    // shadow goes, the target shows it heard nothing
    remove_shadow(s1);
    CHECK_EQ(count(t->query_told()), 0);
    return 1;
}

mixed test_refusals() {
    // x stays unattached after each refusal and can be tried again; y is kept apart because it
    // gets moved into another object.
    object x = clone_object(SHADOW), y = clone_object(SHADOW);
    make_chain();
    CHECK_EQ(catch(shadow(this_object(), 1)), "*shadow: Can't shadow self\n");
    // the master says no
    CHECK_EQ(x->attach(clone_object("/shadows/lib/unshadowable_target"), "x"), 0);
    CHECK_EQ(catch(clone_object("/shadows/lib/nomask_shadow")->attach(t)),
             "*Illegal to shadow 'nomask' function \"locked\".\n");
    CHECK_EQ(catch(x->attach(master(), "x")), "*shadow: cannot shadow the master object.\n");
    // The checks on s1 below need it in place: a shadow can't take a second target, be shadowed
    // itself or be moved.
    s1->attach(t, "s1");
    CHECK_EQ(catch(s1->attach(clone_object(TARGET), "again")), "*shadow: Already shadowing.\n");
    CHECK_EQ(catch(x->attach(s1, "x")), "*shadow: Can't shadow a shadow.\n");
    y->move_into(clone_object(TARGET));
    CHECK_EQ(catch(y->attach(clone_object(TARGET), "y")),
             "*shadow: The shadow must not reside inside another object.\n");
    CHECK_EQ(catch(s1->move_into(clone_object(TARGET))), "*Can't move an object that is shadowing.\n");
    return 1;
}
