// pending/driver.cpp - weak stand-ins for what start-up, fatal and the
// shutdown routines call in parts of the driver that are not built yet.
// Each real definition replaces its stand-in at link time.  A table that
// does not exist yet needs no initialising, so those stand-ins do
// nothing; a step that must produce something (loading the master, the
// backend) raises an error naming what is missing.
#include "pending/driver.h"

#include "vm/error.h"

#define PENDING __attribute__((weak))

PENDING void init_otable() {}
PENDING object* master_ob = nullptr;
PENDING object* command_giver = nullptr;
PENDING void init_simul_efun(const char*) {
    error("loading the simul_efun object is not built yet\n");
}
PENDING void init_master() {
    error("loading the master object is not built yet\n");
}
PENDING svalue* apply_master_ob(int, int) { return nullptr; }
PENDING svalue* safe_apply_master_ob(int, int) { return nullptr; }
PENDING void preload_objects(int) {
    error("preload_objects is not built yet\n");
}
PENDING void backend() {
    error("the backend is not built yet\n");
}
PENDING void shout_string(const char*) {}
PENDING object* obj_list = nullptr;
PENDING void reclaim_call_outs() {}

PENDING void init_binaries(int, char**) {}

PENDING void init_addr_server(const char*, int) {}
PENDING void ipc_remove() {}
PENDING void close_all_lpc_sockets() {}
PENDING void flush_all_user_output() {}
