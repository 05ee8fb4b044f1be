// world/heart_beat.h - heart beats.
#pragma once

#include <string>

struct object;
struct array;

// Heart-beat passes run when current_time is a multiple of this.
constexpr int HEARTBEAT_PASS_SECONDS = 2;

extern object* current_heart_beat;

void call_heart_beat();
int set_heart_beat(object* ob, int n);
int query_heart_beat(object* ob);
int heart_beat_status(std::string* out, int verbose);
array* get_heart_beats();
