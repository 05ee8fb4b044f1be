// compiler/preprocess.h - macros, conditional compilation, includes,
// pragmas and the predefined macros.
//
// The preprocessor works inside the lexer: directive lines, macro names and
// "@" blocks are handed to it, and it answers by pushing text back into the
// lexer's input.  Predefined macros are entered once at start-up and stand
// behind the current file's macros in every bucket of the macro table, so
// free_defines() drops a file's macros by cutting each bucket's leading run.
#pragma once

#include <cstdint>

constexpr uint8_t DEF_IS_UNDEFINED = 0x1;   // #undef'd; the record is reused by #define
constexpr uint8_t DEF_IS_PREDEF    = 0x2;   // predefined: never redefined or undefined

constexpr int MACRO_NAME_MAX = 255;         // longest macro or parameter name
constexpr int MACRO_MAX_PARAMS = 24;        // parameters of one macro
constexpr int MACRO_CODE = '@';             // parameter code in a stored body: "@A".."@X"

struct macro_defn {
    macro_defn* next;   // next macro of the bucket
    char* name;         // own copy
    char* body;         // own copy; parameter uses coded, a literal "@" doubled
    uint8_t flags;      // DEF_IS_*
    int16_t nargs;      // parameter count, -1 without a parameter list
};

constexpr int DEFNS_HASH_SIZE = 64;
extern macro_defn* defns[DEFNS_HASH_SIZE];

// Defines or redefines a macro; `body` is the stored form.  Reports the
// redefinition rules through yyerror/yywarn.
void add_define(const char* name, int nargs, const char* body);
// The macro of that name unless it is undefined, else nullptr.
macro_defn* lookup_define(const char* name);
// The macro of that name, undefined ones included.
macro_defn* lookup_definition(const char* name);
// Drops the current file's macros and clears the undefined mark of the
// predefined ones.
void free_defines();
// Drops every macro, predefined ones included (tests, shutdown).
void free_all_defines();

// Start-up: enters the predefined macros (after the configuration is read).
void add_predefines();

// Start-up: builds the include directory list from 'include dirs'.  Prints
// the configuration messages and exits on a bad or missing value.
void set_inc_list(const char* dirs);
// Drops the include directory list.
void free_inc_list();
extern char** inc_list;
extern int inc_list_size;

// The name of the file whose compilation is running, also while an include
// is being read.
const char* main_file_name();

// Conditional-compilation state left open at the end of the main file:
// reports "Missing #endif" or "Missing #else/#elif".
void check_open_conditionals();

// A -D definition (a name, or name=value); the list is newest first and
// is consumed when the predefined macros are built.
struct lpc_predef {
    char* flag;             // the text after -D
    lpc_predef* next;
};
extern lpc_predef* lpc_predefs;
