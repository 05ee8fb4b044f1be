// compiler/lex.h - the lexer: tokens of one compilation, line counting,
// compile-error reports and the function-pointer contexts.
//
// start_new_file() begins the lexing of a source file (including the global
// include file first when one is configured); yylex() then hands out the
// tokens of the file and the files it includes, with macros expanded and
// directives obeyed; end_new_file() releases what is still open.  All state
// lives in globals: a compilation is never nested.
#pragma once

#include <cstdint>

#include "compiler/lex_tokens.h"

struct tree_node;

// Pragma bits (`pragmas`).
constexpr int PRAGMA_STRICT_TYPES  = 0x01;
constexpr int PRAGMA_WARNINGS      = 0x02;
constexpr int PRAGMA_SAVE_TYPES    = 0x04;
constexpr int PRAGMA_SAVE_BINARY   = 0x08;
constexpr int PRAGMA_OPTIMIZE      = 0x10;
constexpr int PRAGMA_ERROR_CONTEXT = 0x20;
constexpr int DEFAULT_PRAGMAS = PRAGMA_STRICT_TYPES | PRAGMA_ERROR_CONTEXT;

extern int pragmas;

// Line counting.  Lines are counted per file (`current_line`) and across the
// whole compilation (absolute lines: the main file and every include
// continue one count).  The absolute line of the current line is
// current_line_base + current_line.  `current_line_saved` is the line of
// the current file up to which line segments have been recorded, so the
// lines of the open segment are current_line - current_line_saved.
extern int current_line;
extern int current_line_base;
extern int current_line_saved;
extern int total_lines;        // lines compiled since start-up (statistics)

// True when the token stream was ended by a fatal error.
extern bool lex_fatal;
// True once the end of the main file has been reached.
extern bool lex_input_exhausted;

// Function-pointer contexts: one per open "(:" ... ":)".
constexpr int FUNCTION_CONTEXT_ANONYMOUS = -2;  // num_parameters of an anonymous function
constexpr int MAX_FUNCTION_DEPTH = 10;

struct function_context_t {
    int num_parameters;           // highest $N seen, or FUNCTION_CONTEXT_ANONYMOUS
    int num_locals;
    tree_node* values_list;       // values the pointer captures
    function_context_t* parent;   // enclosing context
};
extern function_context_t* current_function_context;
extern int function_context_depth;

// Pushes a fresh context ("Function pointers nested too deep." past ten).
void push_function_context();
// Drops the innermost context (the grammar does this at ":)").
void pop_function_context();

// The next token; its semantic value is left in yylval.  Returns -1 at the
// end of the main file or after a fatal lexical error.
int yylex();

// Begins lexing the open descriptor `fd` as the main file, whose name (no
// leading "/") is in current_file.  The caller keeps the descriptor.
void start_new_file(int fd);
// Closes what is still open: includes, conditionals, macros, buffers.
void end_new_file();

// Error reports.  yyerror counts the error and hands it to the compile-error
// logger; from the seventh error of a file on nothing is reported and the
// token stream ends.
void yyerror(const char* msg);
void yywarn(const char* msg);        // only with the warnings pragma
void lexerror(const char* msg);      // yyerror, then end the token stream
void yyerrorp(const char* fmt);      // fmt has one %c, which receives '#'
// The text the logger appends with the show_error_context pragma.
const char* show_error_context();

