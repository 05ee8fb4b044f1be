// efuns/efun_placeholders.cpp - a stand-in body for every efun.
//
// Each f_<name> here is weak: the family that builds the real body defines
// it normally and that definition replaces the stand-in at link time.  A
// stand-in that is reached raises an error naming the efun.
#include "efuns/efun_table.h"
#include "vm/apply.h"
#include "vm/error.h"

static void run_placeholder(int code, const char* name) {
    // The call machinery declares call_other's routine as f_call_other:
    // the table's f__call_other hands over to it.
    if (code == EFUN__call_other) {
        f_call_other();
        return;
    }
    error("efun %s is not built yet\n", name[0] == '_' ? name + 1 : name);
}

#define EFUN(routine, name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4) \
    __attribute__((weak)) void f_##routine() { run_placeholder(code, name); }
#define EFUN_ALIAS(name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4)
#include "efuns/efun_table.def"
#undef EFUN
#undef EFUN_ALIAS
