// Include errors are reported at the line of the #include.
// expect-compile-error: /preprocessor/errors/include_errors.c line 6: Cannot #include no_such_file.h
// expect-compile-error: /preprocessor/errors/include_errors.c line 7: Missing leading " or < in #include
// expect-compile-error: /preprocessor/errors/include_errors.c line 8: Missing trailing " or > in #include
// expect-compile-error: /preprocessor/errors/include_errors.c line 9: Cannot #include ../lib/../../../x.h
#include "no_such_file.h"
#include no_quotes.h
#include "unterminated.h
#include <../lib/../../../x.h>
