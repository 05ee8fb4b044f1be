// Tests of the shutdown routines that need no world.
#include <gtest/gtest.h>

#include "driver/shutdown.h"
#include "values/object.h"

TEST(DriverShutdown, StartOnlySetsTheFlag) {
    Tarvo_is_being_shut_down = 0;
    startshutdownTarvo();
    // The call has returned with the flag set, so the process is still running. The flag is global
    // and is cleared again for the tests that follow.
    EXPECT_EQ(Tarvo_is_being_shut_down, 1);
    Tarvo_is_being_shut_down = 0;
}

TEST(DriverShutdown, SlowShutdownWithoutMasterDoesNothing) {
    // The test holds only without a master object, so this is checked first.
    ASSERT_EQ(master_ob, nullptr);
    Tarvo_is_being_shut_down = 0;
    slow_shut_down(6);
    EXPECT_EQ(Tarvo_is_being_shut_down, 0);
}

// Each exit happens in a child process, and the argument becomes its exit code.
TEST(DriverShutdownDeathTest, ImmediateShutdownExitsWithTheCode) {
    EXPECT_EXIT(shutdownTarvo(5), ::testing::ExitedWithCode(5), "");
    EXPECT_EXIT(shutdownTarvo(0), ::testing::ExitedWithCode(0), "");
}
