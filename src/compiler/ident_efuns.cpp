// compiler/ident_efuns.cpp - reads the efun table for the identifier table.
#include "compiler/ident_efuns.h"

#if __has_include("efuns/efun_table.h")
#include "efuns/efun_table.h"
#endif

// The efun table is not in the tree yet: no efun names are entered.
int efun_row_count() { return 0; }
const char* efun_row_name(int) { return nullptr; }
