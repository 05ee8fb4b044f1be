// compiler/compile_glue.h - what the compilation driver needs from the
// lexer (identifier meanings, pragmas, input), the world (loaded objects,
// the simul_efun object), the declaration code and saved binaries, behind
// a few narrow calls.  compile_glue.cpp maps them onto their owners.
#pragma once

#include <cstddef>

struct object;
struct program;

// Meanings of a name in the running compilation (-1: none).  The setters
// give the name the meaning, counting it for the per-file clean-up.
int glue_ident_function(const char* name);
void glue_set_ident_function(const char* name, int def);
int glue_ident_global(const char* name);
void glue_set_ident_global(const char* name, int var);
int glue_ident_class(const char* name);
void glue_set_ident_class(const char* name, int cls);

// Pragmas in force (read at the end of the file).
bool glue_pragma_warnings();
bool glue_pragma_optimize();
bool glue_pragma_save_binary();
bool glue_pragma_save_types();

// The loaded object of a name (no leading "/", no ".c"), without loading:
// through find_loaded_object_hook when it is set (a test harness keeping
// its own objects), else the object table's find_object2.
object* glue_find_loaded_object(const char* name);
extern object* (*find_loaded_object_hook)(const char* name);
// The simul_efun object's program, when that object exists and has a name.
program* glue_simul_efun_program();

// Lexer input and the per-file identifiers.
void glue_start_new_file(int fd);
void glue_end_new_file();
void glue_free_unused_identifiers();

// Defines "#global_init#" (no arguments, no locals, hidden and strict,
// returning void); returns its function_def number or -1.
int glue_define_global_init();

// Writes the saved binary of a finished program.
void glue_save_binary(program* prog, const char* includes, size_t includes_len, const char* patches,
                      size_t patches_len);

// File number of the main file in line segments (set by compile_file).
extern int current_file_id;
// The file being compiled (a shared string), or null.
extern char* current_file;

// Called when the input is open, just before the parse; null in the
// driver.  Tests use it to raise an LPC error in the middle of a compilation.
extern void (*compile_test_hook)();
