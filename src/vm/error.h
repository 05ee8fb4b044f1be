// vm/error.h - raising LPC run-time errors.
//
// error() formats its message, stores it with a leading "*" and unwinds to
// the innermost error context by throwing lpc_unwind.  lpc_unwind is caught
// only where an error context is saved; nothing else may catch it.
#pragma once

struct lpc_unwind {};

[[noreturn]] void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The text of the most recent error(), with its leading "*".
const char* last_error_message();
