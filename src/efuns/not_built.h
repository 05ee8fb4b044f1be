// efuns/not_built.h - hooks of features that are not built yet and have
// no owning header: saved program binaries, LPC sockets and the line
// editor.  Their stand-ins are in efuns/not_built.cpp.
#pragma once

// Saved program binaries: reads the binary directory settings at start-up.
void init_binaries(int argc, char** argv);

// LPC sockets: closes every one at shutdown.
void close_all_lpc_sockets();

// The line editor: passes a command to the command giver's editor.
void ed_cmd(char* command);
