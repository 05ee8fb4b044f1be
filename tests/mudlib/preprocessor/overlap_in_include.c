// The places of overlapping case labels name the included file.
// expect-compile-error: Overlapping cases: preprocessor/lib/overlap.h:4 and preprocessor/lib/overlap.h:3.

int before() { return 1; }

#include "lib/overlap.h"
