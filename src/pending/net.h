// pending/net.h - routines of other layers the connection layer calls,
// declared here while their owners' headers do not have them.  Weak
// stand-ins are in pending/net.cpp; the real definitions replace them at
// link time.
#pragma once

struct object;
struct svalue;

// The line editor: passes a command to the command giver's editor.
void ed_cmd(char* command);

// Reads one value in save_object's value text; 0 on unreadable text (the
// value is then left undefined).
int restore_svalue_text(const char* text, svalue* out);
// The value text of v as a malloced C string.
char* save_svalue_text(const svalue* v);
