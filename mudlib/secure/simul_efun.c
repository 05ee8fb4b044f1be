// simul_efun.c - the simul_efun object of the default world: no
// functions beyond the efuns yet.
