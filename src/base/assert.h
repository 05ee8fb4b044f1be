// base/assert.h - checks of the driver's internal invariants.
//
// LPC_ASSERT(cond) states something the code around it relies on and no
// input can break: a reference count above zero before a release, error
// contexts popped in the order they were saved.  The sanitizer build
// (LPC_SANITIZE, which defines LPC_CHECKED) checks every one and stops
// through fatal when one fails; the release build compiles them out, so
// they cost nothing there.  Never put a needed side effect inside.
#pragma once

#if defined(LPC_CHECKED)
[[noreturn]] void lpc_assert_failed(const char* cond, const char* file, int line);
#define LPC_ASSERT(cond) ((cond) ? static_cast<void>(0) : lpc_assert_failed(#cond, __FILE__, __LINE__))
#else
#define LPC_ASSERT(cond) static_cast<void>(sizeof(static_cast<bool>(cond)))
#endif
