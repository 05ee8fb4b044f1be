// os/clock.h - wall clock, local-time text, random numbers and the
// microsecond and processor-time clocks, over POSIX.
//
// The microsecond clock has one-second resolution and processor-time
// accounting is absent: both are kept that way so that every figure the
// driver reports is reproducible from the wall clock alone.
#pragma once

#include <cstdint>

// Wall-clock seconds since the epoch.
int get_current_time();

// Seeds the random generator from the wall clock.
void seed_random_generator();

// Returns the generator's next value modulo n (n must be at least 1).  The
// first call seeds the generator when nobody has done so yet.
int random_number(int n);

// The host's 26-character local-time text of t with its trailing newline,
// or "ctime failed".  The text lives in a static buffer that the next call
// overwrites.
const char* time_string(int t);

// Does nothing; kept so that callers read like the other clocks.
void init_usec_clock();

// Stores the wall-clock seconds and 0 microseconds.
void get_usec_clock(long* sec, long* usec);

// Does nothing and returns 0: processor time is not accounted.
int get_cpu_times(unsigned long* secs, unsigned long* usecs);
