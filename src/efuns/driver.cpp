// efuns/driver.cpp - the efuns of the driver as a whole: shutdown,
// debug_message, query_load_average, reclaim_objects.
#include <string>

#include "base/debug_log.h"
#include "efuns/driver_hooks.h"
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/load_average.h"
#include "world/reclaim.h"

// Each efun here reads its argument, if it has one, at sp and pops it, or pushes what the driver
// reports. Shutdown goes through this table, which starts zeroed and must be filled before
// f_shutdown runs.
driver_hook_table driver_hooks = {};

void f_shutdown() {
    int code = st_num_arg ? sp->u.number : 0;
    // The code is already copied, so the stack is settled before the hook ends the driver.
    if (st_num_arg)
        pop_stack();
    driver_hooks.shutdown_now(code);
}

void f_debug_message() {
    debug_message("%s\n", sp->u.string);
    pop_stack();
}

void f_query_load_average() {
    std::string text = query_load_av();
    copy_and_push_string(text.c_str());
}

void f_reclaim_objects() {
    push_number(reclaim_objects());
}
