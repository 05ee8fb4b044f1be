// world/save_object.h - the value text and saved objects.
//
// The value text is the one-line encoding of a value that save_object
// writes for each variable, that save_variable returns and that MUD-mode
// ports and sockets exchange: numbers in decimal, reals with "%f", strings
// quoted (a backslash before '"' and '\', a newline written as a carriage
// return), "({a,b,})" arrays, "([k:v,])" mappings, "(/a,b,/)" class values,
// and nothing at all for objects, function pointers and buffers.
//
// A save file is "#/<source file>\n" followed by one "name value\n" line
// per saved global variable.  It is written beside its final name as
// "<name>.tmp" and renamed over the old file only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>

struct svalue;
struct object;
struct program;

// Nesting of arrays, mappings and class values that can be saved.
constexpr int MAX_SAVE_SVALUE_DEPTH = 25;

// Nesting that the reader accepts; deeper text is a format error of the
// composite where the limit is reached.
constexpr int MAX_RESTORE_SVALUE_DEPTH = 100;

// The longest value text one value may produce; a longer one raises
// "Value too large for save_object\n".
constexpr size_t MAX_SAVE_TEXT = 100u * 1024 * 1024;

// Error bits of the reader.
constexpr int ROB_STRING_ERROR  = 1;
constexpr int ROB_ARRAY_ERROR   = 2;
constexpr int ROB_MAPPING_ERROR = 4;
constexpr int ROB_NUMERIC_ERROR = 8;
constexpr int ROB_GENERAL_ERROR = 16;
constexpr int ROB_CLASS_ERROR   = 32;

// Nesting counter of the writer's depth check; reset before each value.
extern int save_svalue_depth;

// ---------------------------------------------------------------------------
// Writing the value text.

// The length of v's value text plus 1.  Raises "Mappings and/or arrays
// nested too deep (25) for save_object\n" for a composite nested deeper than
// MAX_SAVE_SVALUE_DEPTH (counted from save_svalue_depth, which the caller
// resets), and "Value too large for save_object\n" beyond MAX_SAVE_TEXT.
size_t svalue_save_size(const svalue* v);

// Writes v's value text at *pos (no terminating zero) and advances *pos.
// The room must have been measured by svalue_save_size.
void save_svalue(const svalue* v, char** pos);

// A new malloced string holding v's value text (save_variable).  Raises as
// svalue_save_size.
char* save_variable(const svalue* v);

// ---------------------------------------------------------------------------
// Reading the value text.

// Reads one value text from the zero-terminated, writable `text` (it is
// changed in place) into *v, which must hold no reference (it is
// overwritten, and holds what was read so far when an error stops the
// reading).  Returns 0 or ROB_ error bits.  A string at the top must end
// the text; so must a number.  Raises "Mapping exceeded maximum allowed size
// of %d.\n" and "Illegal array size.\n" for composites the limits refuse.
int restore_svalue(char* text, svalue* v);

// restore_variable: reads the value text into *result (which holds no
// reference); on a format error *result is the number 0 and
// "restore_object(): Illegal general format.\n" (numeric, array, mapping,
// string, in this order) is raised; a class format error alone gives 0
// without an error.
void restore_variable(svalue* result, char* text);

// ---------------------------------------------------------------------------
// Saved objects.

// The slot of the first global variable of that shared-string name, in
// slot order (inherited programs first, depth first), skipping variables
// declared nosave when skip_nosave is set; -1 when none.  *type gets its
// type word.
int find_global_variable(const program* prog, const char* shared_name, uint16_t* type, int skip_nosave);

// Writes ob's saved variables to `file` (".c" and ".o" removed, ".o"
// added, checked for writing).  Returns a positive number on success, 0
// on failure (logged; the previous save file is kept).  Raises "Denied
// write permission in save_object().\n", "Could not open /%s for a
// save.\n" and the nesting error.
int save_object(object* ob, const char* file, int save_zeros);

// Reads the save file of `file` into ob's variables; unless `keep` is set
// the saved variables are set to 0 first.  Returns 1 when a file was read,
// 0 when there was none or it was empty.  Raises "Denied read permission in
// restore_object().\n" and "restore_object(): Illegal <kind> format while
// restoring <name>.\n".  May run LPC code (restore_lost_variable).
int restore_object(object* ob, const char* file, int keep);

// One "name value" line of a save file (changed in place).  Raises as
// restore_object.  May run LPC code.
void restore_object_from_line(object* ob, char* line, int keep);

// The efuns save_object(name, flag), restore_object(name, flag),
// save_variable(value) and restore_variable(string): efuns/save.cpp.
