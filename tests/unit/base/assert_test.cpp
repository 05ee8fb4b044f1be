// LPC_ASSERT stops the driver through fatal in the checked (sanitizer)
// build and costs nothing, not even its condition, in the release build.
#include <gtest/gtest.h>

#include "base/assert.h"

namespace {

int evaluated = 0;
bool counted_false() {
    evaluated++;
    return false;
}

}  // namespace

#if defined(LPC_CHECKED)
TEST(BaseAssertDeathTest, FailedCheckIsFatal) {
    EXPECT_DEATH(LPC_ASSERT(counted_false()),
                 "FATAL ERROR: Internal check failed: counted_false\\(\\) \\(.*assert_test.cpp:[0-9]+\\)");
}

TEST(BaseAssert, HeldCheckGoesOn) {
    evaluated = 0;
    LPC_ASSERT(!counted_false());
    EXPECT_EQ(evaluated, 1);
}
#else
TEST(BaseAssert, ReleaseBuildDoesNotEvaluate) {
    evaluated = 0;
    LPC_ASSERT(counted_false());
    EXPECT_EQ(evaluated, 0);
}
#endif
