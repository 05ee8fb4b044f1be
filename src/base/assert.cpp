// base/assert.cpp - a failed internal check ends the driver through fatal.
#include "base/assert.h"

#include "base/fatal.h"

#if defined(LPC_CHECKED)
void lpc_assert_failed(const char* cond, const char* file, int line) {
    fatal("Internal check failed: %s (%s:%d)", cond, file, line);
}
#endif
