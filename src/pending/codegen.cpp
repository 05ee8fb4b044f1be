// pending/codegen.cpp - weak stand-ins for what the compilation driver
// needs from the world and from saved binaries.  Each real definition
// replaces its stand-in at link time.
#include <cstddef>

#include "compiler/compile_glue.h"

#define PENDING __attribute__((weak))

// The simul_efun object (world): none yet, so no classes to copy.
PENDING program* glue_simul_efun_program() { return nullptr; }
// Saved program binaries are not built yet: the save_binary pragma writes nothing.
PENDING void glue_save_binary(program*, const char*, size_t, const char*, size_t) {}
