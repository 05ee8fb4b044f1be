// An error inside an included file names that file and its own line; the
// lines of the including file keep counting after the include.
// expect-compile-error: /preprocessor/errors/lib/bad.h line 3: Undefined variable 'in_header'
// expect-compile-error: /preprocessor/errors/header_error.c line 8: Undefined variable 'after_header'
#include "lib/bad.h"

int g() {
    return after_header;
}
