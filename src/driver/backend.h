// driver/backend.h - the main loop and its timed work.
#pragma once

#include <string>

void backend();
void clear_state();
void look_for_objects_to_swap();
void update_load_av();
void update_compile_av(int lines);
std::string query_load_av();
void preload_objects(int eflag);

// True when the test clock is on (LPC_VIRTUAL_CLOCK in the environment):
// every turn advances current_time one second and does not wait.
extern bool virtual_clock;
