// pending/grammar.cpp - weak stand-ins for routines the parser calls that
// other parts of the compiler provide.  Each real definition replaces its
// stand-in at link time; a stand-in that is reached raises an error.
#include <cstdio>

#include "compiler/compiler.h"
#include "compiler/trees.h"
#include "vm/error.h"

#define PENDING __attribute__((weak))

PENDING int num_parse_error = 0;

PENDING int yylex() {
    error("yylex is not built yet");
}

PENDING void yyerror(const char* msg) {
    std::fprintf(stderr, "%s\n", msg);
    num_parse_error++;
}

PENDING void yywarn(const char* msg) {
    std::fprintf(stderr, "Warning: %s\n", msg);
}

PENDING int current_absolute_line() {
    return 0;
}
