// base/fatal.cpp - the end of the process on a condition the driver
// cannot survive.
//
// fatal() moves through in_fatal's stages exactly once each: reporting
// (1), the master's crash apply (2), abort.  A fatal error that arrives in
// a later stage, from a signal handler or from code fatal itself runs,
// skips the stages already begun, so the process always ends.
#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>

#include "os/signals.h"

int in_fatal = 0;
fatal_hook_table fatal_hooks = {};

static char fatal_message[2049];

static void format_fatal_message(const char* fmt, va_list ap) {
    vsnprintf(fatal_message, sizeof fatal_message, fmt, ap);
}

static void report_fatal_error() {
    debug_message("******** FATAL ERROR: %s\nKestrin driver attempting to exit gracefully.\n", fatal_message);
    if (fatal_hooks.report_context)
        fatal_hooks.report_context();
}

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    switch (in_fatal) {
    case 0:
        in_fatal = 1;
        format_fatal_message(fmt, ap);
        report_fatal_error();
        break;
    case 1:
        format_fatal_message(fmt, ap);
        break;
    default:
        va_end(ap);
        debug_message("Fatal error while shutting down.  Aborting.\n");
        abort_process();
    }
    va_end(ap);
    in_fatal = 2;
    if (fatal_hooks.call_crash)
        fatal_hooks.call_crash(fatal_message);
    // What crash() told the users is sent before the process ends; a fault
    // while sending finds in_fatal at 2 and aborts at once.
    if (fatal_hooks.flush_output)
        fatal_hooks.flush_output();
    debug_message("crash() in master called successfully.  Aborting.\n");
    abort_process();
}

void stop_driver(int status) {
    if (fatal_hooks.exit_process)
        fatal_hooks.exit_process(status);
    abort_process();
}
