// pending/grammar.cpp - weak stand-ins for routines the parser calls that
// other parts of the driver provide.  Each real definition replaces its
// stand-in at link time.
#include "compiler/compiler.h"
#include "compiler/decl_shim.h"

#define PENDING __attribute__((weak))

// The error count of a compilation (the lexer's yyerror counts it).
PENDING int num_parse_error = 0;

// simul_efuns: none exist until the world builds them.
PENDING int simul_efun_return_type(int) {
    return TYPE_ANY;
}

PENDING int simul_efun_index_of(const char*) {
    return -1;
}

// Without a master object every efun:: override is permitted.
PENDING bool master_valid_override(const char*, const char*, const char*) {
    return true;
}
