// pending/net.h - routines of other layers the connection layer calls,
// declared here while their owners' headers do not have them.  Weak
// stand-ins are in pending/net.cpp; the real definitions replace them at
// link time.
#pragma once

struct object;
struct svalue;

// The line editor: passes a command to the command giver's editor.
void ed_cmd(char* command);

