// Tests of class values.
#include "values/class.h"

#include "values/program.h"

#include <cstring>

#include "values/value_test_support.h"

namespace {

class ValuesClass : public ValueTest {};

TEST_F(ValuesClass, MembersFromTheStackKeepDeclarationOrder) {
    class_def def = {};
    // Only the size matters here: it tells how many values are taken from the stack.
    def.size = 3;
    push_number(1);
    share_and_push_string("values-member");
    push_number(3);
    // sp points at the last pushed value, so this is where it stood before the three pushes and
    // where it must be again afterwards.
    svalue* before = sp - 3;
    class_value* c = allocate_class(&def, 1);
    EXPECT_EQ(sp, before);
    ASSERT_EQ(c->size, 3);
    EXPECT_EQ(c->item[0].u.number, 1);
    EXPECT_STREQ(c->item[1].u.string, "values-member");
    EXPECT_EQ(c->item[2].u.number, 3);
    EXPECT_EQ(string_header_of(c->item[1].u.string)->ref, 1);   // moved, not copied
    // With 0 as the second argument the members start as numbers and the stack is not read.
    class_value* z = allocate_class(&def, 0);
    EXPECT_EQ(z->item[2].type, T_NUMBER);
    free_class(z);
    svalue v = {T_CLASS, 0, {.cls = c}};
    // Frees through the type tag, as for a value in a variable. The string loses its last
    // reference and leaves the string table.
    free_svalue(&v);
    EXPECT_EQ(findstring("values-member"), nullptr);
}

TEST_F(ValuesClass, EmptyClassStillHasRoom) {
    class_value* c = allocate_class_by_size(0);
    EXPECT_EQ(c->size, 0);
    // With two references the first free only lowers the count, so c may still be read. The second
    // free releases it.
    ++c->ref;
    free_class(c);
    EXPECT_EQ(c->ref, 1u);
    free_class(c);
}

}  // namespace
