// driver/startup.h - process entry: the command line, the start-up order
// and the process-wide state it sets up.
//
// The command line is the program name and arguments in any order: the
// first argument that does not begin with '-' names the configuration
// file; every argument that begins with '-' is a flag, read in two passes,
// the first (-D, -N, -m, -p) before the mudlib directory is entered, the
// second (-c, -d, -e, -f, -t) after the master object is loaded.  -h and
// --help print the usage; an unknown flag prints it too, and nothing
// starts.
#pragma once

// What the flags set lives with its readers: current_time and boot_time
// (base/clock.h),
// comp_flag (world/simulate.h), no_ip_demon (net/comm.h), lpc_predefs
// (compiler/preprocess.h), default_fail_message (net/add_action.h), the
// load-average decay consts (world/load_average.h).
#include "base/clock.h"

extern int t_flag;          // -t: no heart-beat pass at backend start
extern int e_flag;          // -e: the argument of the master's epilog




// Absolute path of the running executable, recorded before the driver
// leaves its start directory.
extern char* driver_executable_path;

// Flag pass 1: -D (added to lpc_predefs; "Illegal flag syntax: %s\n" and
// exit -1 without text), -N, -p (port of the first external port slot)
// and -m (enters the directory at once: "Bad mudlib directory: %s\n" and
// exit -1 when it cannot).  Returns true when -m changed directory.
bool first_flag_pass(int argc, char** argv);

// Flag pass 2: -c, -d, -e, -f (the master's flag apply; an error in it or a
// shutdown it asks for ends the process) and -t; -D, -N, -m, -p and -y are
// passed over.  Any other flag: "Unknown flag: %s\n" to the debug log and
// exit -1 (start-up has refused it already).
void second_flag_pass(int argc, char** argv);

// Runs the whole start-up and enters the backend; returns only through
// exit.  argv is the process's argument vector.
int driver_main(int argc, char** argv);
