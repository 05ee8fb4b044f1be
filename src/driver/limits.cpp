// driver/limits.cpp - size limits copied from the configuration at start-up.
#include "driver/limits.h"

// Defaults hold until start-up copies the configured values.
int max_array_size = 15000;
int max_mapping_size = 15000;
int max_string_length = 120;
int max_buffer_size = 400000;
