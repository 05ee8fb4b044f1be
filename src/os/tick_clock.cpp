// os/tick_clock.cpp - the published coarse monotonic clock.
#include "os/tick_clock.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>

static std::atomic<uint64_t> published_usecs{0};
// Both flags false means no start has been tried; start_tick_clock then sets exactly one of them.
static bool tick_running = false;
static bool tick_failed = false;

static uint64_t read_coarse_usecs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    // Widened before multiplying so the product is 64-bit: 5 s and 7000000 ns give 5007000.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

static void* tick_loop(void*) {
    const timespec period = {0, 1000000};
    for (;;) {
        published_usecs.store(read_coarse_usecs(), std::memory_order_relaxed);
        nanosleep(&period, nullptr);
    }
    return nullptr;
}

// Starts the helper with every signal blocked, so that signals keep going
// to the thread that runs the driver (and interrupt its waits).
[[gnu::noinline]] static uint64_t start_tick_clock() {
    // Published before the thread exists, so the first caller gets a real time, not 0, even if the
    // helper has not run yet.
    published_usecs.store(read_coarse_usecs(), std::memory_order_relaxed);
    sigset_t all, old;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so the blocking must come before pthread_create
    // and the restoring after it.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_t thread;
    pthread_attr_t attr;
    bool ok = pthread_attr_init(&attr) == 0;
    // Detached because tick_loop never ends and nothing joins it.
    ok = ok && pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
         pthread_create(&thread, &attr, tick_loop, nullptr) == 0;
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    tick_running = ok;
    tick_failed = !ok;
    return published_usecs.load(std::memory_order_relaxed);
}

uint64_t tick_clock_usecs() {
    if (tick_running) [[likely]]
        return published_usecs.load(std::memory_order_relaxed);
    // A failed start is not retried; later calls pay for a clock read each time.
    if (tick_failed)
        return read_coarse_usecs();
    return start_tick_clock();
}
