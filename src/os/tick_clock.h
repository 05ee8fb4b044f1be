// os/tick_clock.h - a cheap monotonic clock for frequent reads.
//
// A helper thread reads the coarse monotonic clock once a millisecond and
// publishes it, so that a read is one load from memory instead of a call
// into the clock.  The published time is never more than a millisecond
// behind the coarse clock, whose own resolution is a few milliseconds.
// The helper takes no signals and touches nothing but the published time.
#pragma once

#include <cstdint>

// Monotonic microseconds (since an unspecified start).  The first call
// starts the helper; where no thread can be started every call reads the
// coarse clock itself.
uint64_t tick_clock_usecs();
