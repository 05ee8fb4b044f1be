// world/load_average.cpp - the decaying averages of commands and compiled
// lines per second.
#include "world/load_average.h"

#include <cmath>
#include <cstdio>

#include "base/clock.h"

double consts[5];

static double load_av = 0.0, compile_av = 0.0;
static int last_cmd_time = 0, last_compile_time = 0;
static int cmd_acc = 0, compile_acc = 0;

static double decay(int d) {
    return d <= 4 ? consts[d] : std::exp(-d / 900.0);
}

// Adds `amount` to the count of this second; once the clock has moved on,
// folds the counts since `last` into the decaying per-second average.
static void update_average(double& av, int& acc, int& last, int amount) {
    acc += amount;
    if (current_time == last)
        return;
    int d = current_time - last;
    double k = decay(d);
    av = k * av + acc * (1 - k) / d;
    last = current_time;
    acc = 0;
}

void update_load_av() { update_average(load_av, cmd_acc, last_cmd_time, 1); }

void update_compile_av(int lines) { update_average(compile_av, compile_acc, last_compile_time, lines); }

std::string query_load_av() {
    char buf[96];
    snprintf(buf, sizeof buf, "%.2f cmds/s, %.2f comp lines/s", load_av, compile_av);
    return buf;
}
