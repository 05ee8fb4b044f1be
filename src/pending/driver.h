// pending/driver.h - routines and state of other parts of the driver that
// start-up, fatal and the shutdown routines call, declared here while the
// headers of their owners are not in the tree.  Each has a weak stand-in
// in pending/driver.cpp that the real definition replaces at link time.
#pragma once

#include <cstdint>

struct object;
struct svalue;

// Object name table, the master and simul_efun objects, the backend.
void init_otable();
extern object* master_ob;
extern object* command_giver;
void init_simul_efun(const char* file);
void init_master();
svalue* apply_master_ob(int fun, int num_arg);
svalue* safe_apply_master_ob(int fun, int num_arg);
void preload_objects(int eflag);
void backend();
void shout_string(const char* text);
extern object* obj_list;
void reclaim_call_outs();

// Indexes of the master applies the driver itself calls.
constexpr int APPLY_CRASH = 3;
constexpr int APPLY_FLAG = 13;
constexpr int APPLY_SLOW_SHUTDOWN = 20;

// Saved program binaries.
void init_binaries(int argc, char** argv);

// Network: the address server, the external ports, LPC sockets, users.
void init_addr_server(const char* host, int port);
void ipc_remove();
void close_all_lpc_sockets();
void flush_all_user_output();
