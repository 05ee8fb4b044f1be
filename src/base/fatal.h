// base/fatal.h - the end of the process on a condition the driver
// cannot survive, and the operator's log it reports to.
#pragma once

#include "base/debug_log.h"

// 0 normal, 1 while fatal() reports, 2 while the master's crash apply
// runs; it only grows.
extern int in_fatal;

// Reports the message (at most 2048 characters) with the compilation and
// object in progress and a trace, calls the master's crash apply (errors
// inside it are ignored) and aborts.  A second fatal error while the first
// one reports goes straight to the crash apply with its own message; one
// inside the crash apply aborts at once.
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with `status` and no report: a start-up error whose
// message is already out, an allocation after memory is gone for good.
// Every stop of the process is fatal(), this, or the shutdown routines of
// driver/; only driver/ calls exit (through fatal_hooks.exit_process;
// without it the process aborts).
[[noreturn]] void stop_driver(int status);

// What fatal reports and runs from the floors above this one.  The floor
// that owns each entry fills it in before the driver starts
// (driver/links.cpp); an empty entry is passed over.
struct fatal_hook_table {
    // Writes where the driver was: the compilation and the object in
    // progress, and a trace.
    void (*report_context)();
    // Runs the master's crash apply with the message; errors inside it are
    // ignored.
    void (*call_crash)(const char* message);
    // Sends what the users' output rings still hold.
    void (*flush_output)();
    // Ends the process with the status (the roof's exit).
    void (*exit_process)(int status);
};
extern fatal_hook_table fatal_hooks;
