// driver/shutdown.cpp - the shutdown routines.
#include "driver/shutdown.h"

#include <cstdlib>

#include "base/debug_log.h"
#include "net/comm.h"
#include "net/sockets.h"
#include "values/stack.h"
#include "values/svalue.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "values/object.h"
#include "world/simulate.h"

// Ends the process at once through shutdownTarvo, or later through a flag that the main loop
// polls. slow_shut_down consults the master first and sets the flag if it declines.
int Tarvo_is_being_shut_down = 0;

void startshutdownTarvo() {
    Tarvo_is_being_shut_down = 1;
}

void shutdownTarvo(int exit_code) {
    shout_string("Kestrin driver shouts: shutting down immediately.\n");
    ipc_remove();
    close_all_lpc_sockets();
    // Comes after the shout, so that output still waiting is sent before the exit.
    flush_all_user_output();
    exit(exit_code);
}

void slow_shut_down(int minutes) {
    if (!master_ob)
        return;
    push_number(minutes);
    svalue* answer = apply_master_ob(APPLY_SLOW_SHUTDOWN, 1);
    // A null answer or the number 0 falls through to the shutdown; 1 or a string returns here.
    if (answer && !(answer->type == T_NUMBER && answer->u.number == 0))
        return;   // the mudlib shuts down itself
    object* saved_object = current_object;
    object* saved_giver = command_giver;
    current_object = nullptr;
    command_giver = nullptr;
    shout_string("Kestrin driver shouts: Out of memory.\n");
    current_object = saved_object;
    command_giver = saved_giver;
    startshutdownTarvo();
}
