// compiler/lex_error.cpp - compile warnings, fatal lexical errors and the
// error context text.
#include <cstdio>
#include <cstring>

#include "compiler/lex.h"
#include "compiler/lex_input.h"
#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "compiler/world_interface.h"

// The parser's lookahead token; YYEOF (0) while it is the end of input.
extern int yychar;

static bool lookahead_is_end() { return yychar == 0; }

void yywarn(const char* msg) {
    if (!(pragmas & PRAGMA_WARNINGS)) return;
    compiler_world.log_error(current_file ? current_file : "", current_line, msg, 1);
}

// Counts the error and reports it; from the seventh error of a file on
// nothing is reported and the token stream ends.
void yyerror(const char* msg) {
    if (num_parse_error > 5) {
        lex_fatal = true;
        return;
    }
    compiler_world.log_error(current_file ? current_file : "", current_line, msg, 0);
    num_parse_error++;
}

void lexerror(const char* msg) {
    yyerror(msg);
    lex_fatal = true;
}

void yyerrorp(const char* fmt) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, '#');
    yyerror(buf);
}

const char* show_error_context() {
    static char buf[64];
    if (!lex_cur || !lex_outp || lex_input_exhausted) {
        std::snprintf(buf, sizeof buf, " at the end of the file\n");
        return buf;
    }
    // Only the current buffer is looked at: reading on could start a new
    // read of the file, which may itself report an error.
    int c = lex_outp == lex_data_end ? '\n' : static_cast<unsigned char>(*lex_outp);
    size_t n = std::strlen(std::strcpy(buf, lookahead_is_end() ? " around " : " before "));
    if (c == '\n') {
        std::strcpy(buf + n, "the end of line\n");
    } else if (c == LEX_EOF) {
        std::strcpy(buf + n, "the end of file\n");
    } else {
        const char* p = lex_outp;
        int k = 0;
        while (k < 20 && p < lex_data_end && *p != '\n' && *p != 0 &&
               static_cast<unsigned char>(*p) != LEX_EOF) {
            char ch = *p++;
            if (ch == LEX_MACRO_END) continue;
            buf[n++] = ch;
            k++;
        }
        buf[n++] = '\n';
        buf[n] = 0;
    }
    return buf;
}
