// efuns/efun_placeholders.cpp - a stand-in body for every efun.
//
// Each f_<name> here is weak: the family that builds the real body defines
// it normally and that definition replaces the stand-in at link time.  A
// stand-in that is reached raises an error naming the efun.
#include "vm/efun_table.h"
#include "vm/error.h"

static void run_placeholder(const char* name) {
    error("efun %s is not built yet\n", name[0] == '_' ? name + 1 : name);
}

#define EFUN(routine, name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4) \
    __attribute__((weak)) void f_##routine() { run_placeholder(name); }
#define EFUN_ALIAS(name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4)
#include "vm/efun_table.def"
#undef EFUN
#undef EFUN_ALIAS
