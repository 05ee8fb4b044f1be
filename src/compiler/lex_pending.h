// compiler/lex_pending.h - what the lexer uses from parts of the driver
// whose headers are not in the tree yet.
#pragma once

// Reports a compile error or warning of file/line (the compile-error
// logger of the object layer).
void smart_log(const char* file, int line, const char* msg, int warning);
