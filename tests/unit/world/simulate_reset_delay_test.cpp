// The random reset delay: half the interval plus a random part below half
// of it; with an interval of 0 or 1 there is no random part to take.
#include <gtest/gtest.h>

#include "base/rc.h"
#include "world/simulate.h"

TEST(WorldResetDelay, StaysInItsRangeAndSurvivesTinyIntervals) {
    int saved = config_int[CFG_TIME_TO_RESET];
    for (int t : {0, 1}) {
        config_int[CFG_TIME_TO_RESET] = t;
        EXPECT_EQ(reset_delay(), 0) << t;
    }
    config_int[CFG_TIME_TO_RESET] = 3;
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(reset_delay(), 1);
    config_int[CFG_TIME_TO_RESET] = 100;
    for (int i = 0; i < 200; i++) {
        int d = reset_delay();
        EXPECT_GE(d, 50);
        EXPECT_LT(d, 100);
    }
    config_int[CFG_TIME_TO_RESET] = saved;
}
