// compiler/preprocess_internal.h - the calls between the lexer and the
// preprocessor.  Not for use outside src/compiler/lex* and preprocess*.
#pragma once

#include <cstddef>

struct macro_defn;

constexpr int MAX_NAME_LEN = 1019;       // longest identifier, number or directive line
constexpr int MAX_EXPANSIONS_PER_LINE = 25000;

// Line counting, done for every newline the lexer or preprocessor passes.
extern int lex_expansions_this_line;
inline void lex_count_newline();

// True when the previous character read was a newline (or the file has
// just started): a "#" there begins a directive.
extern bool lex_line_start;

// Reads the rest of a directive line after its "#"; the newline is consumed.
void handle_directive();

// Expands `m` (already known not to be in progress): pushes its expansion
// and returns true, or returns false when the name stays as it is.
bool expand_define(macro_defn* m);
// Whether `m` is being expanded (its text has not been read to its end).
bool macro_in_progress(const macro_defn* m);
// A LEX_MACRO_END byte was read: the innermost expansion is finished.
// Returns false when no expansion was open (the byte came from a file).
bool end_macro_expansion();
// end_macro_expansion() that answers the macro it ended (null when none
// was open), and its undoing: `m` is in progress again, innermost.
macro_defn* pop_macro_expansion();
void resume_macro_expansion(macro_defn* m);
// Forgets all expansions in progress.
void reset_macro_expansions();

// "@" was read: reads a text block or an array block.  Returns the token
// (string constant or array open) or -1 after a fatal error.
int handle_block();

// Includes the file named by `arg` ("name", <name> or a macro naming one).
// `global` marks the configured global include file.
void handle_include(const char* arg, bool global);
// The end of the current file was reached: when it is an include, closes it
// and returns true; at the end of the main file returns false.
bool end_include();
// Closes every include still open.
void close_all_includes();

// Resets and releases the conditional stack.
void reset_conditionals();

// Reads an identifier whose first character `c` was already taken.  Stores
// at most `max` characters and the terminating zero in `buf`.  Returns the
// length, or -1 after reporting "Line too long" (fatal).
int read_identifier(int c, char* buf, int max);

inline bool is_ident_start(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool is_ident_char(int c) {
    return is_ident_start(c) || (c >= '0' && c <= '9');
}
inline bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Newline bookkeeping shared by every reader.
extern int current_line;
extern int total_lines;
inline void lex_count_newline() {
    current_line++;
    total_lines++;
    lex_expansions_this_line = 0;
}
