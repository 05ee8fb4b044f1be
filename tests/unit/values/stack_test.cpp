// Tests of the value stack and the push/pop family.
#include "values/stack.h"

#include "values/funp.h"
#include "values/object.h"
#include "values/value_test_support.h"

namespace {

// Checks that values pushed on the value stack carry the right reference counts and that popping
// gives those references back. The tests work on the global stack, where sp points at the top
// value and an empty stack has sp one below start_of_stack. A test pops what it pushed, so the
// counts read afterwards show only the references it still holds.
class ValuesStack : public ValueTest {};

TEST_F(ValuesStack, PushesTakeOrHandOverReferences) {
    int arrays = num_arrays;
    array* a = allocate_array(1);
    push_array(a);
    EXPECT_EQ(a->ref, 2u);
    push_refed_array(a);   // the caller's reference moves to the stack
    EXPECT_EQ(a->ref, 2u);
    mapping* m = allocate_mapping(0);
    push_refed_mapping(m);
    push_mapping(m);
    EXPECT_EQ(m->ref, 2u);
    char* s = make_shared_string("values-push");
    push_shared_string(s);
    EXPECT_EQ(string_header_of(s)->ref, 2);
    share_and_push_string("values-push");
    EXPECT_EQ(string_header_of(s)->ref, 3);
    copy_and_push_string("values-push");
    EXPECT_NE(sp->u.string, s);
    EXPECT_EQ(sp->subtype, STRING_MALLOC);
    push_constant_string("constant");
    push_number(-4);
    push_real(2.5f);
    push_undefined();
    // Eleven values were pushed; sp points at the top one, not past it, so the difference is 10.
    EXPECT_EQ(sp - start_of_stack, 10);
    EXPECT_EQ(sp->subtype, T_UNDEFINED);
    EXPECT_EQ(sp[-1].type, T_REAL);
    EXPECT_EQ(sp[-2].u.number, -4);
    pop_n_elems(9);
    pop_2_elems();
    EXPECT_EQ(sp, start_of_stack - 1);   // the stack held both references of a
    free_string(s);
    EXPECT_EQ(findstring("values-push"), nullptr);
    EXPECT_EQ(num_arrays, arrays);
}

TEST_F(ValuesStack, OverflowAtOneThousandValues) {
    push_undefineds(999);
    EXPECT_EQ(caught_error([] { push_undefineds(2); }), "*stack overflow");
    EXPECT_EQ(sp - start_of_stack, 998);   // room for all is tested first
    EXPECT_EQ(too_deep_error, 1);
    // The flag outlasts the caught error, so it is cleared to show that the second overflow sets
    // it again.
    too_deep_error = 0;
    push_number(1);   // the 1000th value fits
    EXPECT_EQ(caught_error([] { push_number(2); }), "*stack overflow");
    EXPECT_EQ(too_deep_error, 1);
    too_deep_error = 0;
    EXPECT_EQ(sp, end_of_stack - 1);
    pop_n_elems(1000);
}

TEST_F(ValuesStack, SomeSvalues) {
    svalue vals[2] = {shared_sv("values-some-push"), num_sv(3)};
    push_some_svalues(vals, 2);
    EXPECT_EQ(string_header_of(vals[0].u.string)->ref, 2);
    // The array's own references now belong to the stack, so vals must not be freed afterwards.
    transfer_push_some_svalues(vals, 2);   // moved: no new reference
    EXPECT_EQ(string_header_of(vals[0].u.string)->ref, 2);
    EXPECT_EQ(sp->u.number, 3);
    pop_n_elems(4);
    EXPECT_EQ(findstring("values-some-push"), nullptr);
}

TEST_F(ValuesStack, RemoveObjectFromStack) {
    object* ob = get_empty_object(0);
    push_object(ob);
    push_number(5);
    push_object(ob);
    EXPECT_EQ(ob->ref, 3);
    // Both slots stay on the stack as number 0 and give up their references, 3 - 2 = 1.
    remove_object_from_stack(ob);
    EXPECT_EQ(ob->ref, 1);
    EXPECT_EQ(sp->type, T_NUMBER);
    EXPECT_EQ(sp->subtype, 0);
    EXPECT_EQ(sp->u.number, 0);
    pop_3_elems();
    ob->flags |= O_DESTRUCTED;
    free_object(ob, "test");
}

}  // namespace
