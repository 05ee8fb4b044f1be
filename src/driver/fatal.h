// driver/fatal.h - operator diagnostics and the end of the process on a
// condition the driver cannot survive.
#pragma once

// Writes the formatted text to the debug log and to standard error.
void debug_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports, calls the master's crash apply and ends the process.
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
