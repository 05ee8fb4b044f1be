// world/fatal_report.h - what a fatal error reports of the running driver
// and the master's crash apply it runs; fatal (base/) reaches them through
// fatal_hooks.
#pragma once

// Writes the compilation and the object in progress, and a trace, to the
// debug log.
void report_fatal_context();

// The master's crash apply with the message, the command giver and the
// current object; an error inside it is caught and ignored.  Does nothing
// without a master.
void call_master_crash(const char* message);
