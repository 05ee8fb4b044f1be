// pending/codegen.cpp - weak stand-ins for what the compilation driver
// needs from saved binaries.  Each real definition
// replaces its stand-in at link time.
#include <cstddef>

#include "compiler/compile_glue.h"

#define PENDING __attribute__((weak))

// Saved program binaries are not built yet: the save_binary pragma writes nothing.
PENDING void glue_save_binary(program*, const char*, size_t, const char*, size_t) {}
