// efuns/driver_hooks.h - what the efuns ask of the driver's roof (driver/),
// the one floor above them.  Filled in before the driver starts
// (driver/links.cpp).
#pragma once

struct driver_hook_table {
    // Ends the driver at once with the exit code (the shutdown efun):
    // shouts, closes the ports and sockets, flushes the users' output.
    void (*shutdown_now)(int exit_code);
};
extern driver_hook_table driver_hooks;
