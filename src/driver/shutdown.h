// driver/shutdown.h - the shutdown routines.
//
// Three roads end the process: shutdownTarvo at once (the shutdown efun,
// or the backend finding Tarvo_is_being_shut_down), the graceful road
// through the master's slow_shutdown (memory reserve used up), and fatal.
#pragma once

#include "base/xalloc.h"   // slow_shut_down_to_do, set when the memory reserve is used

extern int Tarvo_is_being_shut_down;    // the backend shuts down at its next turn

// Asks for a shutdown at the backend's next turn.
void startshutdownTarvo();

// Shouts the shutdown, closes the external ports and the LPC sockets,
// flushes the output of every user and exits with exit_code.  Objects are
// neither destructed nor saved.  May run LPC code (the shout).
[[noreturn]] void shutdownTarvo(int exit_code);

// Asks the master to shut down within minutes; when it has no
// slow_shutdown apply or answers 0, shouts "Out of memory" to the living
// and starts the shutdown.  Does nothing without a master.  Runs LPC code.
void slow_shut_down(int minutes);
