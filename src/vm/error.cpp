// vm/error.cpp - raising LPC run-time errors.
#include "vm/error.h"

#include <cstdarg>
#include <cstdio>

static char error_text[8192];

void error(const char* fmt, ...) {
    error_text[0] = '*';
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(error_text + 1, sizeof error_text - 1, fmt, ap);
    va_end(ap);
    throw lpc_unwind{};
}

const char* last_error_message() { return error_text; }
