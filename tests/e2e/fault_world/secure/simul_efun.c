// simul_efun.c - the fault-injection world has no simul_efuns of its own.
int simul_efun_present() { return 1; }
