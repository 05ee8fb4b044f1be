// driver/backend.cpp - the main loop and preloading.
#include "driver/backend.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/program.h"
#include "base/debug_log.h"
#include "base/limits.h"
#include "base/rc.h"
#include "driver/shutdown.h"
#include "driver/startup.h"
#include "os/clock.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "world/call_out.h"
#include "world/load_average.h"
#include "world/reset_scan.h"
#include "world/heart_beat.h"
#include "net/add_action.h"
#include "net/comm.h"
#include "world/master.h"
#include "values/object.h"
#include "world/simulate.h"

// Runs the game after start-up: preload_objects gets a list from the master's epilog and passes
// each string in it to the preload apply, then backend loops until the process exits. Each turn
// handles destructed objects, shutdown requests, network input, user commands and call_outs, in
// that order. An LPC error abandons only the current turn.
bool virtual_clock = false;



// Drops the current object, user and program, so the next turn does not start on behalf of
// whatever an error interrupted.
void clear_state() {
    current_object = nullptr;
    set_command_giver(nullptr);
    current_prog = nullptr;
    caller_type = 0;
    reset_machine(0);
}

// Runs one top-level turn step under its own context: an error that
// escapes is reported (already, by error()) and the loop goes on.
template <typename F>
static void guarded(F step) {
    error_context econ;
    if (!save_context(&econ))
        return;
    try {
        step();
    } catch (const lpc_unwind&) {
        restore_context(&econ);
    }
    pop_context(&econ);
}

void backend() {
    debug_message("Initializations complete.\n\n");
    bool any = false;
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++)
        if (external_port[i].port) {
            debug_message("Accepting connections on port %d.\n", external_port[i].port);
            any = true;
        }
    if (!any)
        debug_message("No external ports specified.\n");
    const char* vc = getenv("LPC_VIRTUAL_CLOCK");
    virtual_clock = vc && vc[0] && std::strcmp(vc, "0") != 0;
    clear_state();
    if (!t_flag)
        guarded([] { call_heart_beat(); });
    for (;;) {
        // The inner loop has no break: a thrown error ends it, and the outer loop clears the state
        // and enters it again under a new context.
        guarded([] {
            for (;;) {
                set_eval(max_cost);
                if (obj_list_destruct || replace_programs_pending())
                    remove_destructed_objects();
                if (Tarvo_is_being_shut_down)
                    shutdownTarvo(0);
                if (slow_shut_down_to_do) {
                    int minutes = slow_shut_down_to_do;
                    // Zeroed before the call, so an error inside slow_shut_down does not repeat
                    // the request on the next turn.
                    slow_shut_down_to_do = 0;
                    slow_shut_down(minutes);
                }
                process_network(virtual_clock ? 0 : 1000);
                // With 3 users, at most 4 commands run before call_outs get their turn.
                int budget = max_users() + 1;
                while (budget-- > 0 && process_user_command()) {
                }
                int target = virtual_clock ? current_time + 1 : get_current_time();
                // A system clock set back must not move time backwards: at current_time 100 and
                // clock 90, target stays 100.
                if (target < current_time)
                    target = current_time;
                call_out(target);
            }
        });
        clear_state();
    }
}

void preload_objects(int eflag) {
    array* list = nullptr;
    error_context econ;
    if (!save_context(&econ))
        return;
    try {
        push_number(eflag);
        svalue* r = apply_master_ob(APPLY_EPILOG, 1);
        if (r && r != master_absent && r->type == T_ARRAY && r->u.arr->size > 0) {
            list = r->u.arr;
            // Holds the array through the preload applies below; free_array gives this reference
            // back.
            list->ref++;
        }
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        list = nullptr;
    }
    pop_context(&econ);
    if (!list)
        return;
    debug_message("\nLoading preloaded files ...\n");
    if (!save_context(&econ)) {
        free_array(list);
        return;
    }
    for (int i = 0; i < list->size; i++) {
        if (list->item[i].type != T_STRING)
            continue;
        // One saved context serves the whole loop: a failing file is unwound to it and the next is
        // still tried.
        try {
            set_eval(max_cost);
            copy_and_push_string(list->item[i].u.string);
            apply_master_ob(APPLY_PRELOAD, 1);
        } catch (const lpc_unwind&) {
            restore_context(&econ);
        }
    }
    pop_context(&econ);
    free_array(list);
}
