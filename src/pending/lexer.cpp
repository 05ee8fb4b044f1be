// pending/lexer.cpp - stand-ins for what the lexer uses from parts of the
// driver that are not in the tree yet.  Each is weak: the real definition
// replaces it at link time.
#include <string>

#include "compiler/lex.h"
#include "compiler/lex_pending.h"
#include "driver/fatal.h"

#define WEAK __attribute__((weak))

// Formats the report as the compile-error logger does and writes it to the
// debug log, which is where reports go while no master object is loaded.
WEAK void smart_log(const char* file, int line, const char* msg, int warning) {
    std::string text = "/";
    text += file;
    text += " line ";
    text += std::to_string(line);
    text += warning ? ": Warning: " : ": ";
    text += msg;
    if (pragmas & PRAGMA_ERROR_CONTEXT) {
        size_t nl = text.rfind('\n');
        if (nl != std::string::npos && text.find_first_not_of(" \t\r\n\v\f", nl) == std::string::npos)
            text.erase(nl);
        text += show_error_context();
    } else {
        text += '\n';
    }
    debug_message("%s", text.c_str());
}
