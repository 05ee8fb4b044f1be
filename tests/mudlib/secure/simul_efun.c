// simul_efun.c - the simul_efuns of the test world.

int made_at_count;

void create() { made_at_count++; }

string sim_hello() { return "hello"; }

int sim_twice(int x) { return 2 * x; }

// Counts the calls since this object was loaded (a reload starts at 0).
int sim_calls;
int sim_count() { return ++sim_calls; }

static int sim_hidden() { return 1; }
