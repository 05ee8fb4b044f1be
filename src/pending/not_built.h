// pending/not_built.h - hooks of features that are not built yet and have
// no owning header: LPC sockets and the line editor.  Their stand-ins are
// in pending/not_built.cpp.
#pragma once

// LPC sockets: closes every one at shutdown.
void close_all_lpc_sockets();

// The line editor: passes a command to the command giver's editor.
void ed_cmd(char* command);
