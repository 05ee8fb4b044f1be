// Tests of the allocation wrapper and its memory reserve.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "base/rc.h"
#include "driver/shutdown.h"
#include "base/xalloc.h"

TEST(DriverXalloc, FirstFailureFreesTheReserve) {
    // Any heap block will do as the reserve, because the handler only frees it and clears the
    // pointer.
    reserved_area = malloc(64);
    slow_shut_down_to_do = 0;
    ::testing::internal::CaptureStdout();
    handle_allocation_failure();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Temporarily out of MEMORY. Freeing reserve.\n");
    EXPECT_EQ(reserved_area, nullptr);
    // The first failure does not end the driver: it asks for a slow shutdown and leaves
    // going_to_exit at 0.
    EXPECT_EQ(slow_shut_down_to_do, 6);
    EXPECT_EQ(going_to_exit, 0);
    // Reset so that later tests do not find a shutdown requested.
    slow_shut_down_to_do = 0;
}

TEST(DriverXalloc, ReserveFollowsReservedSize) {
    int saved = reserved_size;
    // A size of 0 means that no reserve is wanted.
    reserved_size = 0;
    allocate_reserve();
    EXPECT_EQ(reserved_area, nullptr);
    reserved_size = 4096;
    allocate_reserve();
    EXPECT_NE(reserved_area, nullptr);
    free(reserved_area);
    reserved_area = nullptr;
    reserved_size = saved;
}

// Plain malloc(0) and realloc(p, 0) may return null, which a caller could not tell from a failed
// allocation; the wrappers return a real block that must be freed.
TEST(DriverXalloc, ZeroSizeIsABlock) {
    void* p = xalloc(0);
    EXPECT_NE(p, nullptr);
    p = xrealloc(p, 0);
    EXPECT_NE(p, nullptr);
    free(p);
}

TEST(DriverXallocDeathTest, FailureWithoutReserveIsFatal) {
    EXPECT_DEATH(
        {
            static char dir[] = "/tmp/driver_xalloc_XXXXXX";
            if (!mkdtemp(dir) || chdir("/") != 0)
                _exit(9);
            config_str[CFG_LOG_DIR] = dir;
            reserved_area = nullptr;
            handle_allocation_failure();
        },
        "FATAL ERROR: Totally out of MEMORY\\.\n");
}

// The request is small and could be met, so it is the flag that ends the process. It is set in the
// child only.
TEST(DriverXallocDeathTest, AllocationWhileExitingEndsWithThree) {
    EXPECT_EXIT(
        {
            going_to_exit = 1;
            xalloc(16);
        },
        ::testing::ExitedWithCode(3), "");
}
