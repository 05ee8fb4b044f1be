// pending/program.h - routines of other parts that the value printer calls,
// declared here until their owners' headers are in the tree.  Weak
// stand-ins live in pending/program.cpp (and pending/driver.cpp).
#pragma once

struct object;
struct svalue;

// The master object and its error-catching apply (world layer).
extern object* master_ob;
svalue* safe_apply_master_ob(int fun, int num_arg);

// Index of the master apply object_name.
constexpr int APPLY_OBJECT_NAME = 14;

// The name of simul_efun number `index`, or null when it has none.
const char* simul_efun_name(int index);
