// compiler/preprocess_block.cpp - text blocks (@TERM ... TERM) and array
// blocks (@@TERM ... TERM).
//
// A text block becomes one string constant; an array block is rewritten
// into the source text of an array of string constants, pushed back, and
// its array open returned.
#include <cstring>
#include <string>

#include "compiler/lex.h"
#include "compiler/lex_input.h"
#include "compiler/scratchpad.h"
#include "compiler/preprocess_internal.h"

constexpr size_t BLOCK_MAX = 2 * 4096;   // collected text of one block

int handle_block() {
    bool array = false;
    if (lex_peekc() == '@') {
        lex_getc();
        array = true;
    }
    char term[MAX_NAME_LEN + 2];
    int tlen = 0;
    while (is_ident_char(lex_peekc())) {
        int c = lex_getc();
        if (tlen >= MAX_NAME_LEN) {
            lexerror("Line too long");
            return -1;
        }
        term[tlen++] = static_cast<char>(c);
    }
    term[tlen] = 0;
    if (tlen == 0) {
        lexerror("Illegal terminator");
        return -1;
    }
    while (is_blank(lex_peekc())) lex_getc();
    bool line_start = false;   // a partial first line cannot end the block
    if (lex_peekc() == '\n') {
        lex_getc();
        lex_count_newline();
        line_start = true;
    }
    const char* too_long = array ? "Array block exceeded maximum length" : "Text block exceeded maximum length";
    const char* eof_msg = array ? "End of file in array block" : "End of file in text block";
    std::string text;          // text block: the string; array block: the source text
    size_t counted = 0;        // length as the limit counts it
    bool first_line = true;
    for (;;) {
        if (line_start) {
            // Does this line begin with the terminator?
            int i = 0;
            char seen[MAX_NAME_LEN + 2];
            while (i < tlen && lex_peekc() == static_cast<unsigned char>(term[i])) seen[i++] = static_cast<char>(lex_getc());
            if (i == tlen && !is_ident_char(lex_peekc())) break;
            if (i > 0) lex_push(seen, i);
        }
        line_start = true;
        std::string line;
        for (;;) {
            int c = lex_getc();
            if (c == LEX_EOF) {
                lex_ungetc(c);
                lexerror(eof_msg);
                return -1;
            }
            if (c == '\n') {
                lex_count_newline();
                break;
            }
            line += static_cast<char>(c);
            if (c == '"' || c == '\\') counted++;
            counted++;
            if (counted > BLOCK_MAX) {
                lexerror(too_long);
                return -1;
            }
        }
        if (array) {
            if (!first_line) {
                text += ',';
                counted += 2;
            }
            text += '"';
            for (char c : line) {
                if (c == '"' || c == '\\') text += '\\';
                text += c;
            }
            text += '"';
        } else {
            text += line;
            text += '\n';
            counted += 2;
        }
        if (counted > BLOCK_MAX) {
            lexerror(too_long);
            return -1;
        }
        first_line = false;
    }
    if (array) {
        text += "})";
        lex_push(text.c_str(), text.size());
        return L_ARRAY_OPEN;
    }
    yylval.string = scratch_copy(text.c_str());
    return L_STRING;
}
