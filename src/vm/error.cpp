// vm/error.cpp - raising LPC run-time errors.
#include "vm/error.h"

#include <cstdarg>
#include <cstdio>

error_context* current_error_context = nullptr;
int too_deep_error = 0;
int max_eval_error = 0;
int num_error = 0;
int num_mudlib_error = 0;
svalue catch_value = {T_NUMBER, 0, {.number = 0}};

static char error_text[2048];

void error(const char* fmt, ...) {
    error_text[0] = '*';
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(error_text + 1, sizeof error_text - 1, fmt, ap);
    va_end(ap);
    throw lpc_unwind{};
}

const char* last_error_message() { return error_text; }
