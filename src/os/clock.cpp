// os/clock.cpp - wall clock, local-time text and random numbers.
#include "os/clock.h"

#include <cstdlib>
#include <ctime>

// Wraps the C library's clock and random generator; the flag records whether seeding has happened,
// so random_number seeds at most once by itself.
static bool random_seeded = false;

int get_current_time() {
    return static_cast<int>(time(nullptr));
}

void seed_random_generator() {
    srandom(static_cast<unsigned>(time(nullptr)));
    random_seeded = true;
}

int random_number(int n) {
    if (!random_seeded)
        seed_random_generator();
    if (n < 1)          // callers never ask for this; keep the modulo defined
        return 0;
    // The remainder lies in 0..n - 1, so n = 6 gives 0 to 5.
    return static_cast<int>(random() % n);
}

const char* time_string(int t) {
    static char text[64];
    time_t when = t;
    // ctime_r needs at least 26 bytes; 64 is ample.
    if (!ctime_r(&when, text))
        return "ctime failed";
    return text;
}

void init_usec_clock() {}

void get_usec_clock(long* sec, long* usec) {
    *sec = static_cast<long>(time(nullptr));
    *usec = 0;
}

int get_cpu_times(unsigned long* secs, unsigned long* usecs) {
    (void)secs;
    (void)usecs;
    return 0;
}
