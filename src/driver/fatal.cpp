// driver/fatal.cpp - debug_message and fatal.
#include "driver/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Formats printf-style messages to standard error; fatal then aborts the process, so it does not
// return to its caller.
void debug_message(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    abort();
}
