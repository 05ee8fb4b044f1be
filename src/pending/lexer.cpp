// pending/lexer.cpp - stand-ins for what the lexer uses from parts of the
// driver that are not in the tree yet.  Each is weak: the real definition
// replaces it at link time.
//
// They work in the simplest way rather than failing, so that the lexer and
// preprocessor run on their own: line segments and file numbers are not
// recorded, scratch strings are plain allocations freed by scratch_destroy,
// and compile errors go to the debug log as they do when no master object
// is loaded.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/lex.h"
#include "compiler/lex_pending.h"
#include "driver/fatal.h"

#define WEAK __attribute__((weak))

WEAK char* current_file;
WEAK int current_file_id;
WEAK int num_parse_error;
WEAK char* config_str[15];
WEAK lpc_predef_s* lpc_predefs;

WEAK int config_first_port() { return 0; }

WEAK int add_program_file(const char*, int) { return 0; }
WEAK int save_file_info(int, int) { return 0; }

static std::vector<char*>& scratch_blocks() {
    static std::vector<char*> blocks;
    return blocks;
}

WEAK char* scratch_alloc(int size) {
    char* p = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (!p) std::abort();
    scratch_blocks().push_back(p);
    return p;
}

WEAK char* scratch_copy(const char* text) {
    size_t n = std::strlen(text);
    char* p = scratch_alloc(static_cast<int>(n));
    std::memcpy(p, text, n + 1);
    return p;
}

WEAK void scratch_destroy() {
    for (char* p : scratch_blocks()) std::free(p);
    scratch_blocks().clear();
}

// Formats the report as the compile-error logger does and writes it to the
// debug log.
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

// Counts the error and reports it; from the seventh error of a file on
// nothing is reported and the token stream ends.
WEAK void yyerror(const char* msg) {
    if (num_parse_error > 5) {
        lex_fatal = true;
        return;
    }
    smart_log(current_file ? current_file : "", current_line, msg, 0);
    num_parse_error++;
}
