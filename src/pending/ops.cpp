// pending/ops.cpp - weak stand-ins for routines of other parts of the driver
// that the operators and function pointers call; the real definitions
// replace them at link time.
#include "values/svalue.h"
#include "vm/eoperators.h"
#include "vm/error.h"
#include "vm/sscanf.h"

struct object;

#define PENDING __attribute__((weak))

// The regular-expression engine behind sscanf's "%(" conversions.
PENDING bool sscanf_regexp_match(const char*, const char*, bool, const char**, const char**) {
    error("regular expressions in sscanf are not built yet\n");
}

// The pattern matcher of parse_command.
PENDING int parse(svalue*, svalue*, svalue*, svalue*, int) {
    error("parse_command is not built yet\n");
}

// Whether an object has a replace_program() waiting (world code).
PENDING bool replace_program_pending(object*) { return false; }
