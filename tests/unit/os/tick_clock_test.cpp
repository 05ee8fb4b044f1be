// Tests of the published monotonic clock.
#include "os/tick_clock.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace {

uint64_t coarse_usecs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The published time follows the coarse clock: never ahead of it, never
// backwards, and it moves on while the caller does nothing but read.
TEST(OsTickClock, FollowsTheCoarseClock) {
    uint64_t first = tick_clock_usecs();
    EXPECT_LE(first, coarse_usecs());
    uint64_t prev = first;
    const timespec nap = {0, 2000000};
    for (int i = 0; i < 1000 && prev - first < 20000; i++) {
        nanosleep(&nap, nullptr);
        uint64_t now = tick_clock_usecs();
        EXPECT_GE(now, prev);
        EXPECT_LE(now, coarse_usecs());
        prev = now;
    }
    EXPECT_GE(prev - first, 20000u);
}

// The helper thread takes no signals: a signal sent to the process reaches
// the thread that reads the clock.
pthread_t handled_on;
void note_thread(int) { handled_on = pthread_self(); }

TEST(OsTickClock, SignalsReachTheCallingThread) {
    tick_clock_usecs();
    struct sigaction sa = {}, old;
    sa.sa_handler = note_thread;
    sigaction(SIGUSR2, &sa, &old);
    for (int i = 0; i < 20; i++) {
        handled_on = pthread_t{};
        kill(getpid(), SIGUSR2);
        EXPECT_TRUE(pthread_equal(handled_on, pthread_self()));
    }
    sigaction(SIGUSR2, &old, nullptr);
}

}  // namespace
