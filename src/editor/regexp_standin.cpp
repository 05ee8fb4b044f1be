// editor/regexp_standin.cpp - TEMPORARY: weak stand-ins for the
// regular-expression engine until it is in the build.
#include "vm/regexp.h"

#define STANDIN __attribute__((weak))

STANDIN int regexp_user = 0;
STANDIN const char* regexp_error = nullptr;

STANDIN regexp* regcomp(const char*, int) {
    regexp_error = "regular expressions are not built yet\n";
    return nullptr;
}
STANDIN int regexec(regexp*, const char*) { return 0; }
STANDIN char* regsub(regexp*, const char*, char*, int) { return nullptr; }
STANDIN void regfree(regexp*) {}
