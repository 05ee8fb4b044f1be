// efuns/not_built.h - hooks of features that are not built yet and have
// no owning header: saved program binaries and LPC sockets.  Their
// stand-ins are in efuns/not_built.cpp.
#pragma once

struct object;

// Saved program binaries: reads the binary directory settings at start-up.
void init_binaries(int argc, char** argv);

// LPC sockets: closes every one at shutdown.
void close_all_lpc_sockets();

// LPC sockets: closes the sockets of ob.
void close_referencing_sockets(object* ob);
