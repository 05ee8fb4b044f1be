// base/limits.cpp - limits copied from the configuration at start-up.
#include "base/limits.h"

#include <cstdio>

#include "base/rc.h"
#include "base/xalloc.h"

// Defaults hold until start-up copies the configured values.
int max_array_size = 15000;
int max_mapping_size = 15000;
int max_string_length = 120;
int max_buffer_size = 400000;
int max_cost = 1000000;
int time_to_clean_up = 600;
char* mud_lib = nullptr;

// Call after set_defaults(); before it the tables hold only zeros and nulls, which would replace
// the defaults above.
void copy_config_limits() {
    time_to_clean_up = config_int[CFG_TIME_TO_CLEAN_UP];
    max_cost = config_int[CFG_MAX_EVAL_COST];
    // Optional key: when missing this is 0, and allocate_reserve() then reserves nothing.
    reserved_size = config_int[CFG_RESERVED_SIZE];
    max_array_size = config_int[CFG_MAX_ARRAY_SIZE];
    // 70000 is lowered to 65535, while 65535 itself passes without the message.
    if (max_array_size > ARRAY_SIZE_CEILING) {
        fputs("Maximum array size can not exceed 65535", stderr);
        max_array_size = ARRAY_SIZE_CEILING;
    }
    max_buffer_size = config_int[CFG_MAX_BUFFER_SIZE];
    max_string_length = config_int[CFG_MAX_STRING_LENGTH];
    max_mapping_size = config_int[CFG_MAX_MAPPING_SIZE];
    // Shares the table's string instead of copying it, so freeing either pointer would leave the
    // other dangling.
    mud_lib = config_str[CFG_MUD_LIB];
}
