// pending/program.cpp - weak stand-ins for routines of other parts that the
// program record, the efun table and the value printer use; the real
// definitions replace them at link time.
#include "pending/program.h"

__attribute__((weak)) const char* simul_efun_name(int) { return nullptr; }

#include "vm/apply.h"
#include "vm/error.h"

__attribute__((weak)) void f_call_other() { error("efun call_other is not built yet\n"); }
