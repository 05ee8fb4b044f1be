// compiler/compile_file.h - one compilation from source file to program,
// the compile-time areas it fills, and inheritance.
//
// A compilation is a single pass with all its state in globals.  compile_file
// starts and finishes it; the lexer, the grammar, the declaration code and
// the code generator write into the growable areas below while it runs.  It
// is never nested: entering compile_file during a compilation is a run-time
// error, and every way out of a compilation (success, counted errors, an
// unloaded inherit, an LPC error raised during it) releases all of its state.
#pragma once

#include <cstddef>
#include <cstdint>

struct program;
struct function_entry;
struct tree_node;

// ---------------------------------------------------------------------------
// Compile-time areas.

constexpr int NUMAREAS = 22;

// Area numbers and their elements (64-bit: pointers are 8 bytes).
constexpr int A_PROGRAM        = 0;   // bytes: the bytecode
constexpr int A_FUNCTIONS      = 1;   // function_entry: own functions, definition order
constexpr int A_STRINGS        = 2;   // char*: shared strings of the string table
constexpr int A_VAR_NAME       = 3;   // char*: names of own globals (shared)
constexpr int A_VAR_TYPE       = 4;   // uint16_t: type words of own globals
constexpr int A_LINENUMBERS    = 5;   // 3-byte line records
constexpr int A_FILE_INFO      = 6;   // uint16_t pairs: line count, file number
constexpr int A_INHERITS       = 7;   // inherit_entry
constexpr int A_CLASS_DEF      = 8;   // class_def
constexpr int A_CLASS_MEMBER   = 9;   // class_member
constexpr int A_ARGUMENT_TYPES = 10;  // uint16_t: argument types of own functions
constexpr int A_ARGUMENT_INDEX = 11;  // uint16_t per own function: index into area 10 or 0xffff
constexpr int A_CASES          = 13;  // tree_node*: pending case labels
constexpr int A_STRING_NEXT    = 14;  // uint16_t: next index in the same hash chain, 0xffff at the end
constexpr int A_STRING_REFS    = 15;  // uint16_t: uses of each string
constexpr int A_INCLUDES       = 16;  // bytes: names of included files, each zero-terminated
constexpr int A_PATCH          = 17;  // uint16_t: code positions of string switches
constexpr int A_FUNCTION_DEFS  = 19;  // function_def
constexpr int A_VAR_TEMP       = 20;  // variable_def: all globals in variable-number order

struct mem_area {
    char* block;          // the data; moves when the area grows
    size_t current_size;  // bytes in use
    size_t max_size;      // capacity
};

// The areas of the running compilation (all empty outside of one).
extern mem_area mem_block[NUMAREAS];

// Allocates every area empty with 4096 bytes of room; frees them all.
void init_areas();
void free_areas();

// Appends `size` bytes and returns where they start.  The contents may move
// when the area grows: never keep a pointer into an area across another
// append to it.
void* allocate_in_mem_block(int area, size_t size);
void add_to_mem_block(int area, const void* data, size_t size);

template <typename T>
inline T* area_items(int area) { return reinterpret_cast<T*>(mem_block[area].block); }
template <typename T>
inline int area_count(int area) { return static_cast<int>(mem_block[area].current_size / sizeof(T)); }

// ---------------------------------------------------------------------------
// Names visible in the compilation.

// One per function name visible in the compilation (area 19), numbered in
// order of creation; an identifier's function slot holds this number.  The
// records on an alias list have the same shape and are chained through
// their own `alias` field.
struct function_def {
    uint16_t flags;         // func_flags bits
    uint16_t inherit_num;   // inherit entry, for inherited functions
    uint16_t index;         // index in that inherited program's function index space
    program* prog;          // defining program; nullptr for own functions
    function_entry* entry;  // inherited: the entry in the defining program
    int own_entry;          // own: the number of its entry in area 1
    function_def* alias;    // other definitions of the same name, redirected to this one
};

// One global variable (area 20), inherited or own, in variable-number order.
struct variable_def {
    char* name;     // shared string (not referenced: the program owning it holds it)
    uint16_t type;  // type word with modifiers
};

inline function_def* function_def_at(int n) { return area_items<function_def>(A_FUNCTION_DEFS) + n; }
inline int num_function_defs() { return area_count<function_def>(A_FUNCTION_DEFS); }
inline variable_def* variable_def_at(int n) { return area_items<variable_def>(A_VAR_TEMP) + n; }
inline int num_variable_defs() { return area_count<variable_def>(A_VAR_TEMP); }

// Appends a new function_def (all fields zero, no alias) and returns its number.
int new_function_def();

// ---------------------------------------------------------------------------
// The string table under construction.

// Makes the text a shared string and returns its index in the program's
// string table, adding one use (the same text always gets the same index).
int store_prog_string(const char* text);
// Takes one use away; at zero the string leaves the table.
void free_prog_string(int index);
// Empties the hash of the string table (a new compilation).
void reset_prog_strings();
// The shared string at an index of the table under construction.
char* prog_string(int index);

// Stores a file name in the string table (and, unless it is the main file,
// in the include list of area 16); returns the file number (index + 1) used
// in line segments.
int add_program_file(const char* name, bool is_main_file);

// ---------------------------------------------------------------------------
// The compilation.

// Compiles the open file (path without a leading "/", ending in ".c").
// Returns the program with ref_count 1, or nullptr: then either
// num_parse_error is positive or inherit_file names a file that must be
// loaded first (a new allocation for the caller), after which the caller
// compiles the same file again.  Raises "Object cannot be loaded during
// compilation.\n" when a compilation is under way.  May run LPC code (the
// master object) and may raise; all compile state is released then too.
program* compile_file(int fd, const char* path);

// True while a compilation is under way.
bool compilation_in_progress();

// Name of a file that must be loaded before the current one can be compiled
// (malloc'ed; the loader frees it), or nullptr.
extern char* inherit_file;

// Set once a global variable has been declared in this file (an inherit
// after it is an error).
extern bool global_variable_declared;

// Final function index of each function_def (valid during code generation).
extern uint16_t* comp_def_index_map;
// Sorted position -> own entry number, and its inverse.
extern uint16_t* func_index_map;
extern uint16_t* comp_sorted_funcs;
// Function indexes that belong to inherited programs.
extern int comp_last_inherited;

// ---------------------------------------------------------------------------
// Inheritance.

// Performs an `inherit` statement with its modifiers and the (scratch) file
// name.  Returns true when the parse must stop: after an error, or when the
// file is not loaded yet (inherit_file is then set).
bool inherit_program(const char* file_name, int modifiers);

// Defines a global variable (inherited or own) and returns its number.
// `name` must be a shared string.
int define_variable(const char* name, uint16_t type);
// Defines a global declared in this file: as define_variable, and records it
// in the areas of own globals.
int define_new_variable(const char* name, uint16_t type);

// Copies the classes of an inherited program (or of the simul_efun object's
// program) into this compilation.
void copy_structures(program* prog);
// Maps a type word carrying a class index of `prog` to this compilation's index.
uint16_t fix_class_type(uint16_t type, program* prog);

// Combines the modifiers of an inherited item with those of the inherit
// statement (see inheritance rules); `is_function` selects the function form.
uint16_t combine_inherit_modifiers(uint16_t item, uint16_t inherit_mods, bool is_function);

// Drops pending overload warnings about `name` (an own definition ends them).
void drop_overload_warnings(const char* name);

// ---------------------------------------------------------------------------
// The running compilation.

// File number of the main file in line segments (set by compile_file).
extern int current_file_id;
// The file being compiled (a shared string), or null.
extern char* current_file;

// Called when the input is open, just before the parse; null in the
// driver.  Tests use it to raise an LPC error in the middle of a compilation.
extern void (*compile_test_hook)();

// Writes the saved binary of a finished program (compiler/binaries.cpp).
void glue_save_binary(program* prog, const char* includes, size_t includes_len, const char* patches,
                      size_t patches_len);
