// driver/limits.h - size limits copied from the configuration at start-up.
#pragma once

extern int max_array_size;      // "maximum array size", at most 65535
extern int max_mapping_size;    // "maximum mapping size"
extern int max_string_length;   // "maximum string length"
extern int max_buffer_size;     // "maximum buffer size"
