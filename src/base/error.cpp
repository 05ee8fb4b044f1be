// base/error.cpp - the error state every floor reads, and error(), which
// formats the text and hands it to the machine (vm/error.cpp) through
// error_hooks.
#include "base/error.h"

#include <cstdarg>
#include <cstdio>

#include "base/fatal.h"

int too_deep_error = 0;
int max_eval_error = 0;

error_hook_table error_hooks = {};

void error(const char* fmt, ...) {
    char text[2048];   // the machine keeps at most this much of a message
    text[0] = '*';
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text + 1, sizeof text - 1, fmt, ap);
    va_end(ap);
    if (error_hooks.raise)
        error_hooks.raise(text);
    fatal("error raised with no machine to take it: %s", text + 1);
}
