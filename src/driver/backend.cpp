// driver/backend.cpp - the main loop, the reset and clean-up scan, load
// averages and preloading.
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
#include "world/heart_beat.h"
#include "world/hooks.h"
#include "world/master.h"
#include "values/object.h"
#include "world/simulate.h"

bool virtual_clock = false;

static int next_time = 0;          // next reset and clean-up scan
static int next_server_time = 0;   // next address-server reconnect
static bool first_scan = true;

static double load_av = 0.0, compile_av = 0.0;
static int last_cmd_time = 0, last_compile_time = 0;
static int cmd_acc = 0, compile_acc = 0;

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
        guarded([] {
            for (;;) {
                set_eval(max_cost);
                if (obj_list_destruct || replace_programs_pending())
                    remove_destructed_objects();
                if (Tarvo_is_being_shut_down)
                    shutdownTarvo(0);
                if (slow_shut_down_to_do) {
                    int minutes = slow_shut_down_to_do;
                    slow_shut_down_to_do = 0;
                    slow_shut_down(minutes);
                }
                process_network(virtual_clock ? 0 : 1000);
                int budget = max_users() + 1;
                while (budget-- > 0 && process_user_command()) {
                }
                int target = virtual_clock ? current_time + 1 : get_current_time();
                if (target < current_time)
                    target = current_time;
                call_out(target);
            }
        });
        clear_state();
    }
}

void look_for_objects_to_swap() {
    if (current_time >= next_server_time) {
        if (!no_ip_demon && !first_scan)
            reconnect_addr_server();
        next_server_time = current_time + 900;
    }
    first_scan = false;
    if (current_time < next_time)
        return;
    next_time = current_time + 300;

    error_context econ;
    if (!save_context(&econ))
        return;
    object* next_ob = nullptr;
    object* ob = obj_list;
    // Both held objects gain a reference, so that a destructed one is still
    // readable when the walk comes back to it.
    while (ob) {
        next_ob = ob->next_all;
        add_ref(ob, "swap scan");
        if (next_ob)
            add_ref(next_ob, "swap scan");
        try {
            bool idle = current_time - ob->time_of_ref > time_to_clean_up;
            bool gone = false;
            if ((ob->flags & O_WILL_RESET) && current_time >= ob->next_reset && !(ob->flags & O_RESET_STATE)) {
                set_eval(max_cost);
                reset_object(ob);
                gone = (ob->flags & O_DESTRUCTED) != 0;
            }
            if (!gone && time_to_clean_up > 0 && idle && (ob->flags & O_WILL_CLEAN_UP)) {
                uint16_t saved_reset_state = ob->flags & O_RESET_STATE;
                push_number((ob->flags & O_CLONE) ? 0 : static_cast<int>(ob->prog->ref_count));
                set_eval(max_cost);
                svalue* r = apply("clean_up", ob, 1, ORIGIN_DRIVER);
                if (!(ob->flags & O_DESTRUCTED)) {
                    if (!r || (r->type == T_NUMBER && r->u.number == 0))
                        ob->flags &= static_cast<uint16_t>(~O_WILL_CLEAN_UP);
                    ob->flags = static_cast<uint16_t>((ob->flags & ~O_RESET_STATE) | saved_reset_state);
                }
            }
        } catch (const lpc_unwind&) {
            restore_context(&econ);
        }
        free_object(ob, "swap scan");
        if (next_ob) {
            bool lost = (next_ob->flags & O_DESTRUCTED) != 0;
            free_object(next_ob, "swap scan");
            if (lost)
                next_ob = obj_list;
        }
        ob = next_ob;
    }
    pop_context(&econ);
}

static double decay(int d) {
    return d <= 4 ? consts[d] : std::exp(-d / 900.0);
}

// Adds `amount` to the count of this second; once the clock has moved on,
// folds the counts since `last` into the decaying per-second average.
static void update_average(double& av, int& acc, int& last, int amount) {
    acc += amount;
    if (current_time == last)
        return;
    int d = current_time - last;
    double k = decay(d);
    av = k * av + acc * (1 - k) / d;
    last = current_time;
    acc = 0;
}

void update_load_av() { update_average(load_av, cmd_acc, last_cmd_time, 1); }

void update_compile_av(int lines) { update_average(compile_av, compile_acc, last_compile_time, lines); }

std::string query_load_av() {
    char buf[96];
    snprintf(buf, sizeof buf, "%.2f cmds/s, %.2f comp lines/s", load_av, compile_av);
    return buf;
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
