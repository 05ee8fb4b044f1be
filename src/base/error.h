// base/error.h - raising an LPC run-time error, for every floor.
//
// The raising itself is the machine's (vm/error.cpp: the message goes to a
// catch or to the master's error handler, and the C++ stack unwinds to the
// innermost error context); these declarations let the value code and the
// rest raise errors and read the error state without naming the machine.
// error() is defined here and hands its text to error_hooks.raise, which
// the machine fills in (vm/links.cpp); it runs only when an error is
// raised, so the indirection costs nothing on the way of normal code.
// The other raising functions below are defined by the machine itself
// (vm/error.cpp) and used only from the machine's floor upward.
#pragma once

struct svalue;

// Formats the message after a leading "*" (at most 2046 characters of
// text) and hands it to error_hooks.raise (the machine's error_handler).
// Never returns.
[[noreturn]] void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Where error() sends its text; it must not return.
struct error_hook_table {
    void (*raise)(const char* text);
};
extern error_hook_table error_hooks;

// The same for a malloced text, which is released after copying.
[[noreturn]] void error_needs_free(char* text);

// Raises "Bad argument %d to %s%s\nExpected: ... Got: ....\n" for a value
// whose tag has no bit in `expected`.  `code` is the instruction or efun.
[[noreturn]] void bad_argument(const struct svalue* value, int expected, int arg, int code);

// Raises "Bad Argument %d to %s()\n": a value of the right type but a bad
// value (a negative index and the like).
[[noreturn]] void bad_arg(int arg, int code);

// Error state (defined here, set by the machine while it raises).
extern int too_deep_error;      // the error is a stack or recursion overflow
extern int max_eval_error;      // the error is the evaluation-cost abort
