// Type words: printing and the two compatibility relations.
#include <gtest/gtest.h>

#include "compiler/compiler.h"

namespace {

// Pins down how type words are printed and how they are matched, one direct call per expectation
// with no shared state. The match tests separate the one-way relation, where the value comes first
// and the expected type second, from the variant that accepts the void pair both ways round.
TEST(CompilerTypes, Printing) {
    EXPECT_EQ(get_type_name(TYPE_NUMBER), "int ");
    EXPECT_EQ(get_type_name(TYPE_STRING | TYPE_MOD_ARRAY), "string * ");
    // The class number in the low bits is not printed, so class 3 gives just "class ".
    EXPECT_EQ(get_type_name(TYPE_MOD_CLASS | 3), "class ");
    EXPECT_EQ(get_type_name(TYPE_VOID | DECL_PRIVATE | DECL_NOMASK), "private nomask void ");
    // Modifiers print in a fixed order whatever the order they are combined in, and DECL_PROTECTED
    // prints as "static".
    EXPECT_EQ(get_type_name(TYPE_ANY | DECL_HIDDEN | DECL_PUBLIC | DECL_PROTECTED | FUNC_VARARGS),
              "hidden public static varargs mixed ");
    EXPECT_EQ(get_two_types(TYPE_NUMBER, TYPE_REAL), "( int vs float )");
}

TEST(CompilerTypes, Compatibility) {
    // Int and float match as plain values but not as array elements, while mixed matches on either
    // side at both levels.
    struct { int value, expected; bool ok; } cases[] = {
        {TYPE_NUMBER, TYPE_REAL, true},
        {TYPE_REAL, TYPE_NUMBER, true},
        {TYPE_STRING, TYPE_NUMBER, false},
        {TYPE_ANY, TYPE_OBJECT, true},
        {TYPE_OBJECT, TYPE_ANY, true},
        {TYPE_UNKNOWN, TYPE_NUMBER, false},
        {TYPE_NOVALUE, TYPE_VOID, true},
        {TYPE_VOID, TYPE_NOVALUE, false},
        {TYPE_VOID, TYPE_NUMBER, true},
        {TYPE_NUMBER, TYPE_VOID, false},
        {TYPE_NUMBER | TYPE_MOD_ARRAY, TYPE_ANY | TYPE_MOD_ARRAY, true},
        {TYPE_ANY | TYPE_MOD_ARRAY, TYPE_STRING | TYPE_MOD_ARRAY, true},
        {TYPE_NUMBER | TYPE_MOD_ARRAY, TYPE_REAL | TYPE_MOD_ARRAY, false},
        {TYPE_NUMBER | TYPE_MOD_ARRAY, TYPE_NUMBER, false},
        {TYPE_MOD_CLASS | 1, TYPE_MOD_CLASS | 1, true},
        {TYPE_MOD_CLASS | 1, TYPE_MOD_CLASS | 2, false},
        {TYPE_MOD_CLASS | 1, TYPE_ANY, true},
        {TYPE_NUMBER | DECL_PRIVATE, TYPE_NUMBER | DECL_NOMASK, true},   // modifiers are ignored
    };
    for (auto& c : cases)
        EXPECT_EQ(compatible_types(c.value, c.expected), c.ok) << c.value << " as " << c.expected;
    EXPECT_TRUE(compatible_types2(TYPE_NOVALUE, TYPE_VOID));
    EXPECT_TRUE(compatible_types2(TYPE_VOID, TYPE_NOVALUE));
    EXPECT_FALSE(compatible_types2(TYPE_STRING, TYPE_OBJECT));
}

TEST(CompilerTypes, MayHold) {
    EXPECT_TRUE(type_holds_int(TYPE_NUMBER));
    EXPECT_TRUE(type_holds_int(TYPE_ANY));
    // Float is refused here although the table above lets float and int stand for each other.
    EXPECT_FALSE(type_holds_int(TYPE_REAL));
    EXPECT_FALSE(type_holds_int(TYPE_STRING));
    // Both results equal compatible_types with the arguments swapped: NOVALUE passes as VOID,
    // NUMBER does not.
    EXPECT_TRUE(type_may_hold(TYPE_VOID, TYPE_NOVALUE));
    EXPECT_FALSE(type_may_hold(TYPE_VOID, TYPE_NUMBER));
}

}  // namespace
