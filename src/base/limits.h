// base/limits.h - limits copied from the configuration at start-up.
//
// Start-up copies these from config_int and config_str once the tables
// of the driver are built; the rest of the driver reads only these.
#pragma once

extern int max_array_size;      // "maximum array size", at most 65535
extern int max_mapping_size;    // "maximum mapping size"
extern int max_string_length;   // "maximum string length"; 120 while reading the file
extern int max_buffer_size;     // "maximum buffer size"
extern int max_cost;            // "maximum evaluation cost"
extern int time_to_clean_up;    // "time to clean up", seconds
extern char* mud_lib;           // "mudlib directory", or the -m directory

// The largest array the value layer can represent.
constexpr int ARRAY_SIZE_CEILING = 65535;

// Copies the limits above (and the reserve size of xalloc) from the
// configuration tables.  A configured array limit above the ceiling prints
// "Maximum array size can not exceed 65535" on standard error and is
// lowered to it.
void copy_config_limits();
