// pending/net.h - world routines the connection layer calls, declared
// here while their owner's header is not in the tree.  Weak stand-ins are
// in pending/net.cpp; the real definitions replace them at link time.
#pragma once

struct object;
struct svalue;

// The command-giver stack.
void save_command_giver(object* ob);
void restore_command_giver();
void set_command_giver(object* ob);

// Counts one executed command for the load average.
void update_load_av();

// The objects get_objects() shows to the current object, in obj_list order.
extern object* obj_list;

// The line editor: passes a command to the user's editor; saves an open
// buffer when the connection goes.
void ed_cmd(char* command);
void save_ed_buffer(object* ob);

// Reads one value in save_object's value text; 0 on unreadable text (the
// value is then left undefined).
int restore_svalue_text(const char* text, svalue* out);
// Appends the value text of v to a malloced string; returns it (malloc).
char* save_svalue_text(const svalue* v);
