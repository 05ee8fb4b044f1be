// efuns/efun_routines.h - the efun routines f_<name>, one per row of
// vm/efun_table.def, and the step that puts them into vm's dispatch table.
#pragma once

#define EFUN(routine, name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4) void f_##routine();
#define EFUN_ALIAS(name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4)
#include "vm/efun_table.def"
#undef EFUN
#undef EFUN_ALIAS

// Fills vm's `efun_table` with the routines, in code order.  Run once
// before main by the driver's link step (driver/links.cpp).
void install_efun_routines();
