// world/reset_scan.cpp - the reset and clean-up scan.
#include "world/reset_scan.h"

#include "base/clock.h"
#include "base/limits.h"
#include "values/object.h"
#include "values/program.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "world/net_hooks.h"
#include "world/simulate.h"

// Walks obj_list at most once per 300 seconds of current_time, resetting due objects and offering
// clean_up to idle ones; a separate 900-second timer drives the address-server retry. Both
// deadlines persist between calls, so most work is skipped until one is due. One error context
// serves the whole walk: an error in an object's turn ends that turn only.
static int next_time = 0;          // next reset and clean-up scan
static int next_server_time = 0;   // next address-server reconnect
static bool first_scan = true;

void look_for_objects_to_swap() {
    if (current_time >= next_server_time) {
        // The first call only arms the timer: at time 1000 it sets 1900, the earliest retry.
        if (!first_scan)
            net_hooks.retry_addr_server();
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
            // Measured before the reset below, so a reset in this turn cannot make an idle object
            // look busy.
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
                    // No result or the number 0 ends the offers: later scans skip the object while
                    // the flag stays clear.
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
            // Read before the release, which may free next_ob. A destructed next_ob cannot be
            // followed, so the walk restarts at the list head.
            bool lost = (next_ob->flags & O_DESTRUCTED) != 0;
            free_object(next_ob, "swap scan");
            if (lost)
                next_ob = obj_list;
        }
        ob = next_ob;
    }
    pop_context(&econ);
}
