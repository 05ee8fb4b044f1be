// compiler/lex_pending.h - what the lexer uses from the compilation driver,
// the scratch pad, the compile-error logger and the configuration while
// their own headers are not in the tree.
#pragma once

extern char* current_file;      // name of the file being read, no leading "/"
extern int current_file_id;     // its number in the program's file list
extern int num_parse_error;     // errors counted in this compilation

// Stores a file name for the program; returns its file number.
int add_program_file(const char* name, int is_main);
// Appends a line segment (file number, line count).
int save_file_info(int file_id, int lines);
// Reports a compile error or warning of file/line.
void smart_log(const char* file, int line, const char* msg, int warning);

// Scratch strings of one compilation.
char* scratch_copy(const char* text);
char* scratch_alloc(int size);
void scratch_destroy();

// Configuration slots (strings) read by the preprocessor.
extern char* config_str[15];

// Definitions given on the command line with -D, newest first.
struct lpc_predef_s {
    char* flag;            // the text after -D: NAME or NAME=VALUE
    lpc_predef_s* next;
};
extern lpc_predef_s* lpc_predefs;

// The port number of the first configured user port.
int config_first_port();
