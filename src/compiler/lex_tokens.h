// compiler/lex_tokens.h - the terminals the lexer hands to the parser: the
// token numbers and the value type come from the generated parser header.
#pragma once

#include "grammar.tab.h"
