// driver/backend.h - the main loop and its timed work.
#pragma once

// The reset scan and the load averages the loop drives are the world's.
#include "world/load_average.h"
#include "world/reset_scan.h"

#include <string>

void backend();
void clear_state();
void preload_objects(int eflag);

// True when the test clock is on (LPC_VIRTUAL_CLOCK in the environment):
// every turn advances current_time one second and does not wait.
extern bool virtual_clock;
