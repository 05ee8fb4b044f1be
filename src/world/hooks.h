// world/hooks.h - what the world calls in the connection, command and
// socket layers (and in replace_program).  Those of features not built yet
// have stand-ins in efuns/not_built.cpp.
#pragma once

struct object;

// Text for a connected user's output (after shadows' catch_tell).
void add_message(object* who, const char* data, int len);
// Waits at most timeout_ms for socket readiness and processes the network.
void process_network(int timeout_ms);
// Runs at most one pending user command; true when one ran.
bool process_user_command();
// Number of user slots (bounds the command loop).
int max_users();
// Closes an interactive object's connection (destruction).
void remove_interactive(object* ob, int dested);
// Saves an open editor buffer of an interactive object.
void save_ed_buffer(object* ob);
// Removes the add_action sentences that `of` gave `from`.
void remove_sent(object* of, object* from);
// Frees an object's sentence list.
void free_sentences(object* ob);
// Removes a living name (also clears O_ENABLE_COMMANDS).
void remove_living_name(object* ob);
// Users snooped by ob lose their snooper.
void clear_snoops_by(object* ob);
// Closes the LPC sockets of ob.
void close_referencing_sockets(object* ob);
// Runs pending replace_program requests; true when any are pending.
void replace_programs();
bool replace_programs_pending();
// Whether ob has a replace_program() request waiting.
bool replace_program_pending(object* ob);
// Tries to reach the address server again.
void reconnect_addr_server();
