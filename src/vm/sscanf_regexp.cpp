// vm/sscanf_regexp.cpp - sscanf's "%(" conversion on the regular-expression
// engine.
#include <memory>

#include "vm/error.h"
#include "vm/regexp.h"
#include "vm/sscanf.h"

bool sscanf_regexp_match(const char* pattern, const char* subject, bool anchored,
                         const char** start, const char** end) {
    regexp_user = 1;
    // Freed however the match ends, including the evaluation-cost abort.
    std::unique_ptr<regexp, void (*)(regexp*)> re(regcomp(pattern, 0), regfree);
    if (!re)
        error("%s", regexp_error);
    if (!(anchored ? regexec_here(re.get(), subject) : regexec(re.get(), subject)))
        return false;
    *start = re->startp[0];
    *end = re->endp[0];
    return true;
}
