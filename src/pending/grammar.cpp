// pending/grammar.cpp - weak stand-ins for what the parser uses from other
// parts of the driver.  Each real definition replaces its stand-in at link
// time.
#include "compiler/compiler.h"

#define PENDING __attribute__((weak))

// The error count of a compilation (the lexer's yyerror counts it).
PENDING int num_parse_error = 0;
