/*
 * Checks the type, subtype or value of three shared constants.
 */
#include <gtest/gtest.h>
#include "values/svalue.h"

TEST(Svalue, ConstantsAreNumbers) {
    EXPECT_EQ(const0.type, T_NUMBER);
    EXPECT_EQ(const0u.subtype, T_UNDEFINED);
    EXPECT_EQ(const1.u.number, 1);
}
