// base/clock.h - the driver's clock.
//
// current_time is the driver's time in whole seconds.  Start-up sets it
// from the wall clock; after that only the backend loop moves it, through
// the call_out pass (one second at a time; with the virtual clock one
// second a turn).  Every floor reads it.
#pragma once

extern int current_time;
extern int boot_time;      // wall-clock seconds at entry, set once by start-up
