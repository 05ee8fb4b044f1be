// An error inside an included file names that file and its own line; the
// lines of the including file keep counting after the include.
// expect-compile-error: /preprocessor/errors/lib/bad.h line 3: Undefined variable 'in_header'
#include "lib/bad.h"

int g() {
    return after_header;  // error-here: Undefined variable 'after_header'
}
