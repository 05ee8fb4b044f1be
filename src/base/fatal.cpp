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

#include "compiler/compile_glue.h"
#include "compiler/lex.h"
#include "net/comm.h"
#include "os/signals.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "values/object.h"

int in_fatal = 0;

static char fatal_message[2049];

static void format_fatal_message(const char* fmt, va_list ap) {
    vsnprintf(fatal_message, sizeof fatal_message, fmt, ap);
}

static void report_fatal_error() {
    debug_message("******** FATAL ERROR: %s\nKestrin driver attempting to exit gracefully.\n", fatal_message);
    if (current_file)
        debug_message("(occured during compilation of %s at line %d)\n", current_file, current_line);
    if (current_object)
        debug_message("(current object was /%s)\n", current_object->name ? current_object->name : "");
    dump_trace(1);
}

// The master's crash apply with the message, the command giver and the
// current object; an error inside it is caught and ignored.
static void call_master_crash() {
    if (!master_ob)
        return;
    copy_and_push_string(fatal_message);
    if (command_giver)
        push_object(command_giver);
    else
        push_number(0);
    if (current_object)
        push_object(current_object);
    else
        push_number(0);
    safe_apply_master_ob(APPLY_CRASH, 3);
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
    call_master_crash();
    // What crash() told the users is sent before the process ends; a fault
    // while sending finds in_fatal at 2 and aborts at once.
    flush_all_user_output();
    debug_message("crash() in master called successfully.  Aborting.\n");
    abort_process();
}
