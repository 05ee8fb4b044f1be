// world/simul_efun.h - the simul_efun object and its function tables.
#pragma once

struct object;
struct program;

extern int num_simul_efun;

void init_simul_efun(const char* file);
void set_simul_efun(object* ob);

// Index of a simul_efun by name, or -1; its name, or null; its return type.
int simul_efun_index_of(const char* name);
const char* simul_efun_name(int index);
int simul_efun_return_type(int index);

// The simul_efun object's program, when that object exists and has a name.
program* simul_efun_program();
