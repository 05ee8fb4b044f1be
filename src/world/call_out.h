// world/call_out.h - delayed calls on a 32-slot wheel.
#pragma once

#include <string>

struct object;
struct svalue;
struct array;

constexpr int CALLOUT_CYCLE_SIZE = 32;

// Schedules fun (a string, with ob; or a function pointer) after delay
// seconds with the num_args values at args (moved).  Returns the handle.
int new_call_out(object* ob, svalue* fun, int delay, int num_args, svalue* args);
// The call_out pass: advances current_time to `target` one second at a
// time, running what came due and the heart-beat passes.
void call_out(int target);
int remove_call_out(object* ob, const char* fun);
int remove_call_out_by_handle(int handle);
int find_call_out(object* ob, const char* fun);
int find_call_out_by_handle(int handle);
void remove_all_call_out(object* ob);
array* get_all_call_outs();
int print_call_out_usage(std::string* out, int verbose);
void reclaim_call_outs();
