// efuns/not_built.cpp - the hooks of features that are not built yet:
// saved program binaries, LPC sockets, regular expressions in sscanf and
// the parse_command matcher.
//
// Each stand-in is weak, so the real definition replaces it at link time
// once the feature exists.  A hook whose caller must get a result raises
// an error naming the missing feature; a hook that only tidies state the
// feature would own does nothing, since that state cannot exist yet.
#include <cstddef>

#include "compiler/compile_file.h"
#include "efuns/not_built.h"
#include "efuns/parse_command.h"
#include "values/svalue.h"
#include "vm/eoperators.h"
#include "vm/error.h"
#include "vm/sscanf.h"
#include "world/simulate.h"

#define NOT_BUILT __attribute__((weak))

// Saved program binaries: nothing is read at start-up, and the
// save_binary pragma writes nothing.
NOT_BUILT void init_binaries(int, char**) {}
NOT_BUILT void glue_save_binary(program*, const char*, size_t, const char*, size_t) {}

// LPC sockets: none are ever open.
NOT_BUILT void close_all_lpc_sockets() {}
NOT_BUILT void close_referencing_sockets(object*) {}

// The regular-expression engine behind sscanf's "%(" conversions.
NOT_BUILT bool sscanf_regexp_match(const char*, const char*, bool, const char**, const char**) {
    error("regular expressions in sscanf are not built yet\n");
}

// The pattern matcher of parse_command.
NOT_BUILT int parse(svalue*, svalue*, svalue*, svalue*, int) {
    error("parse_command is not built yet\n");
}
