// vm/sscanf.h - what sscanf needs from the regular-expression engine.
//
// f_sscanf and inter_sscanf themselves are declared in vm/eoperators.h.
// The "%(" conversion matches a regular expression through this one
// routine, so sscanf does not depend on the engine's record layout.
#pragma once

// Compiles `pattern` (the text between "%(" and its ")") and searches the
// zero-terminated subject.  With `anchored` set only a match starting at
// the subject's first byte counts.  On a match returns true and sets
// *start and *end to the matched bytes.  A pattern that does not compile
// raises the engine's message as an LPC error.
bool sscanf_regexp_match(const char* pattern, const char* subject, bool anchored,
                         const char** start, const char** end);
