// simul_efun.c - the benchmark world has no simulated efuns.
