// Shadow chains: joining the top, and taking an object out at the top,
// in the middle and at the bottom.
#include <gtest/gtest.h>

#include <cstdlib>

#include "values/object.h"
#include "world/shadow.h"

namespace {

// Bare records: only the two links matter here.
struct ShadowChain : ::testing::Test {
    object* make() { return static_cast<object*>(calloc(1, sizeof(object) + sizeof(svalue))); }
    object *b = make(), *a1 = make(), *a2 = make(), *a3 = make();
    object &base = *b, &s1 = *a1, &s2 = *a2, &s3 = *a3;
    ~ShadowChain() override {
        for (object* o : {b, a1, a2, a3})
            free(o);
    }
};

TEST_F(ShadowChain, EachNewShadowGoesOnTop) {
    EXPECT_EQ(add_shadow(&s1, &base), &base);
    EXPECT_EQ(add_shadow(&s2, &base), &s1);
    EXPECT_EQ(add_shadow(&s3, &base), &s2);
    EXPECT_EQ(outermost_shadow(&base), &s3);
    EXPECT_EQ(outermost_shadow(&s1), &s3);
    EXPECT_EQ(s3.shadowing, &s2);
    EXPECT_EQ(base.shadowed_by, &s1);
    EXPECT_EQ(s3.shadowed_by, nullptr);
}

TEST_F(ShadowChain, RemovalJoinsTheNeighbours) {
    add_shadow(&s1, &base);
    add_shadow(&s2, &base);
    add_shadow(&s3, &base);
    EXPECT_TRUE(unlink_shadow(&s2));
    EXPECT_EQ(s3.shadowing, &s1);
    EXPECT_EQ(s1.shadowed_by, &s3);
    EXPECT_EQ(s2.shadowing, nullptr);
    EXPECT_EQ(s2.shadowed_by, nullptr);
    EXPECT_FALSE(unlink_shadow(&s2));

    EXPECT_TRUE(unlink_shadow(&s3));   // the top
    EXPECT_EQ(s1.shadowed_by, nullptr);
    EXPECT_TRUE(unlink_shadow(&base));   // the bottom
    EXPECT_EQ(s1.shadowing, nullptr);
    EXPECT_FALSE(unlink_shadow(&s1));
}

}  // namespace
