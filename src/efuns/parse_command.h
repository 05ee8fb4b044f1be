// efuns/parse_command.h - the pattern matcher of the parse_command
// operator.  The machine reaches it through vm_world.parse_command
// (vm/world_hooks.h), which driver/links.cpp fills in.
#pragma once

struct svalue;

// Matches cmd against pattern with the candidates ob_or_array, storing
// values into slots[0], slots[1], ... (at most num_arg).  Returns 1 on a
// match, else 0.
int parse(svalue* cmd, svalue* ob_or_array, svalue* pattern, svalue* slots, int num_arg);
