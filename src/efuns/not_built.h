// efuns/not_built.h - hooks of features that are not built yet and have
// no owning header: saved program binaries, LPC sockets and the line
// editor.  Their stand-ins are in efuns/not_built.cpp.
#pragma once

struct object;

// Saved program binaries: reads the binary directory settings at start-up.
void init_binaries(int argc, char** argv);

// LPC sockets: closes every one at shutdown.
void close_all_lpc_sockets();

// The line editor: passes a command to the command giver's editor; saves
// an open editor buffer of an interactive object.
void ed_cmd(char* command);
void save_ed_buffer(object* ob);

// LPC sockets: closes the sockets of ob.
void close_referencing_sockets(object* ob);
