// world/load_average.h - the decaying averages of commands and compiled
// lines per second.
#pragma once

#include <string>

// Decay factors of the load averages: consts[i] = exp(-i / 900), filled
// in at start-up.
extern double consts[5];

// One command ran / `lines` lines were compiled in this second.
void update_load_av();
void update_compile_av(int lines);
// "%.2f cmds/s, %.2f comp lines/s".
std::string query_load_av();
