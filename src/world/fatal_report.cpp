// world/fatal_report.cpp - what a fatal error reports of the running
// driver, and the master's crash apply.
#include "world/fatal_report.h"

#include "base/debug_log.h"
#include "compiler/compile_file.h"
#include "compiler/lex.h"
#include "values/object.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "world/master.h"

void report_fatal_context() {
    if (current_file)
        debug_message("(occured during compilation of %s at line %d)\n", current_file, current_line);
    if (current_object)
        debug_message("(current object was /%s)\n", current_object->name ? current_object->name : "");
    dump_trace(1);
}

void call_master_crash(const char* message) {
    if (!master_ob)
        return;
    copy_and_push_string(message);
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
