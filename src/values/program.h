// values/program.h - the compiled program record, its type words and the
// numbering of functions and variables across inheritance.
//
// A program is one allocated block: the header below followed by its areas
// (bytecode, function table, flags, classes, strings, variables, inherits),
// each reached through a pointer in the header.  Line information lives in a
// second block (`file_table`).  Fields keep their order so the saved-binary
// writer can store the header as it lies in memory; pointer slots are 8
// bytes here, so areas start on 8-byte boundaries.
//
// Invariants:
//   - every name (function names, strings, var_names, file_name) is a shared
//     string owning one reference; lookups compare names by address;
//   - func_flags has inherited_function_count + num_own_functions words;
//   - inherits are in ascending function_offset order;
//   - the own function table is sorted: ordinary names by their text,
//     then names beginning with "#" (the global initialiser last).
#pragma once

#include <cstddef>
#include <cstdint>

struct program;

// ---------------------------------------------------------------------------
// Type words: 16-bit compile-time types with modifier bits.

constexpr int TYPE_UNKNOWN  = 0;
constexpr int TYPE_ANY      = 1;   // "mixed"
constexpr int TYPE_NOVALUE  = 2;   // "void" used for efun results
constexpr int TYPE_VOID     = 3;   // the declared void
constexpr int TYPE_NUMBER   = 4;   // "int"
constexpr int TYPE_STRING   = 5;
constexpr int TYPE_OBJECT   = 6;
constexpr int TYPE_MAPPING  = 7;
constexpr int TYPE_FUNCTION = 8;
constexpr int TYPE_REAL     = 9;   // "float"
constexpr int TYPE_BUFFER   = 10;

constexpr int TYPE_MOD_ARRAY  = 0x0040;   // array of the type in the low bits
constexpr int TYPE_MOD_CLASS  = 0x0080;   // class; low six bits = class index
constexpr int CLASS_INDEX_MASK = 0x003f;
constexpr int TYPE_MOD_MASK   = 0x7f00;   // modifier bits, stripped before comparing

// Modifier bits (type words and func_flags share them, 0x0100 .. 0x4000).
constexpr uint16_t DECL_HIDDEN     = 0x0100;   // private in an inherited program
constexpr uint16_t DECL_PRIVATE    = 0x0200;
constexpr uint16_t DECL_PROTECTED  = 0x0400;   // `protected`, and part of `static`
constexpr uint16_t DECL_VISIBLE    = 0x0800;   // no visibility keyword was given
constexpr uint16_t DECL_NOMASK     = 0x1000;
constexpr uint16_t DECL_NOSAVE     = 0x2000;   // part of `static`
constexpr uint16_t DECL_PUBLIC     = 0x4000;

constexpr uint16_t DECL_ACCESS     = 0x4f00;   // the visibility group
constexpr uint16_t DECL_MODS       = 0x7f00;   // every modifier bit

// The modifiers each keyword gives.
constexpr uint16_t MOD_KEYWORD_PUBLIC    = DECL_PUBLIC;
constexpr uint16_t MOD_KEYWORD_PRIVATE   = DECL_PRIVATE;
constexpr uint16_t MOD_KEYWORD_PROTECTED = DECL_PROTECTED;
constexpr uint16_t MOD_KEYWORD_STATIC    = DECL_NOSAVE | DECL_PROTECTED;
constexpr uint16_t MOD_KEYWORD_NOMASK    = DECL_NOMASK;
constexpr uint16_t MOD_KEYWORD_VARARGS   = 0x0020;

// ---------------------------------------------------------------------------
// func_flags: one word per function index.  The letters are the program
// dump's.

constexpr uint16_t FUNC_INHERITED = 0x0001;   // i: defined in an inherited program
constexpr uint16_t FUNC_UNDEFINED = 0x0002;   // u: known only from a call
constexpr uint16_t FUNC_STRICT_TYPES = 0x0004; // s: compiled under strict_types
constexpr uint16_t FUNC_PROTOTYPE = 0x0008;   // p: declared, never defined
constexpr uint16_t FUNC_TRUE_VARARGS = 0x0010; // V: last argument gathers the rest
constexpr uint16_t FUNC_VARARGS   = 0x0020;   // v: may be called with fewer arguments
constexpr uint16_t FUNC_ALIAS     = 0x8000;   // stands for index (flags & FUNC_ALIAS_MASK)
constexpr uint16_t FUNC_ALIAS_MASK = 0x7fff;

// ---------------------------------------------------------------------------
// Limits that the bytecode and the record impose.  The compiler tests them
// with the checks at the end of this header.

// Function indexes are 2-byte operands, and an alias names its target in
// 15 bits: at most 32768 indexes in one program's index space.
constexpr unsigned PROG_MAX_FUNCTION_INDEXES = 0x8000;
// A class index lives in the six low bits of a type word.
constexpr unsigned PROG_MAX_CLASSES = 64;
// "member" and "member_lvalue" carry the member number in one byte.
constexpr unsigned PROG_MAX_CLASS_MEMBERS = 256;
// "global" carries the variable number in one byte.
constexpr unsigned PROG_MAX_GLOBALS = 256;
// Arguments, captured values and locals of one frame are addressed by one
// byte (256 slot numbers); their counts are bytes too, so a frame may use
// at most PROG_MAX_FRAME_SLOTS - 1 slots.
constexpr unsigned PROG_MAX_FRAME_SLOTS = 256;
// String indexes are at most 2 bytes wide; counts are 16-bit.
constexpr unsigned PROG_MAX_STRINGS = 0xffff;
// Function addresses and branch offsets are 16-bit.
constexpr unsigned PROG_MAX_CODE_SIZE = 0xffff;
// 0xffff in a function entry's address: an own prototype replaced by an
// inherited definition (cut off before the table is stored).
constexpr uint16_t ADDRESS_MAX = 0xffff;

// ---------------------------------------------------------------------------
// Records inside the program block.

struct function_entry {
    char* name;               // shared string
    uint16_t return_type;     // type word
    uint8_t num_args;         // declared arguments
    uint8_t num_locals;       // locals beyond the arguments
    uint16_t address;         // first instruction, offset from `code`
    uint16_t pad;
    uint32_t calls;           // profiling: times called
    uint32_t total_time;      // profiling: microseconds including callees
    uint32_t children_time;   // profiling: microseconds in callees
};

struct class_def {
    uint16_t name;            // index into strings
    uint16_t pad;
    uint16_t size;            // number of members
    uint16_t index;           // first member in class_members
};

struct class_member {
    uint16_t name;            // index into strings
    uint16_t type;            // type word
};

struct inherit_entry {
    program* prog;            // holds one reference
    uint16_t function_offset; // first function index the program occupies here
    uint16_t variable_offset; // first global variable here
    uint16_t modifiers;       // modifiers of the inherit statement
    uint16_t pad;
};

// ---------------------------------------------------------------------------
// The program record.

struct program {
    char* file_name;                   // shared; relative to the mudlib, ends in ".c"
    uint16_t reserved0;                // zero
    uint16_t inherited_function_count; // function indexes of inherited programs
    uint32_t ref_count;                // objects, inheriting programs, transient holders
    uint32_t funp_ref_count;           // function pointers into this program
    uint8_t* code;                     // bytecode, inside the block
    uint8_t* line_table;               // line records inside file_table, or null
    uint16_t* file_table;              // separate block: segments and line records, or null
    uint32_t reserved1;                // zero
    function_entry* functions;         // num_own_functions entries, sorted
    uint16_t* func_flags;              // one word per function index
    class_def* classes;                // num_classes entries
    class_member* class_members;
    char** strings;                    // num_strings shared strings (a slot may be null)
    char** var_names;                  // num_own_vars shared strings
    uint16_t* var_types;               // num_own_vars type words
    inherit_entry* inherits;           // num_inherits entries, or null
    uint32_t total_size;               // bytes of the block, header included
    uint16_t* arg_types;               // save_types only: argument types, else null
    uint16_t* arg_type_index;          // save_types only: first index per function, else null
    uint16_t heart_beat_index;         // function index of heart_beat + 1, or 0
    uint16_t code_size;
    uint16_t num_classes;
    uint16_t num_own_functions;
    uint16_t num_strings;
    uint16_t num_vars_total;           // globals including inherited ones
    uint16_t num_own_vars;
    uint16_t num_inherits;
};

// 0xffff in arg_type_index: the function has no recorded argument types.
constexpr uint16_t INDEX_START_NONE = 0xffff;

// Programs alive and the bytes of their blocks (for memory statistics).
extern int total_num_prog_blocks;
extern int total_prog_block_size;

// ---------------------------------------------------------------------------
// Building a program block.

// The counts that decide the layout of a program block.
struct program_sizes {
    uint32_t code_size = 0;            // bytes of bytecode
    uint32_t num_own_functions = 0;    // stored function entries
    uint32_t inherited_function_count = 0;
    uint32_t num_classes = 0;
    uint32_t num_class_members = 0;
    uint32_t num_strings = 0;
    uint32_t num_own_vars = 0;
    uint32_t num_inherits = 0;
    bool save_types = false;           // reserve arg_types / arg_type_index
    uint32_t num_arg_types = 0;        // entries of arg_types (save_types only)
};

// Where each area lies, in bytes from the start of the block.
struct program_layout {
    size_t code, functions, func_flags, arg_types, arg_type_index, classes,
        class_members, strings, var_names, var_types, inherits, total;
};

// Computes the layout: the header, then each area in the record's order,
// each starting on an 8-byte boundary.
program_layout compute_program_layout(const program_sizes& sizes);

// Returns a zero-filled program block laid out for `sizes`, with every area
// pointer, every count and total_size set, ref_count 1, funp_ref_count 0,
// and no file name or line information.  Adds the block to the global
// counters.  Returns null when a count exceeds what its field can hold
// (check_program_limits names the fault).
program* allocate_program_block(const program_sizes& sizes);

// Returns null when the counts fit the record and the bytecode, otherwise a
// message for the compiler to report ("Too many functions" and the like).
// `num_function_indexes` counts the whole index space (inherited + own).
const char* check_program_limits(const program_sizes& sizes, uint32_t num_function_indexes,
                                 uint32_t num_vars_total);

// ---------------------------------------------------------------------------
// Holding and releasing.

// Adds one to ref_count; `tag` ("epilog", "inheritance") is for diagnostics.
void reference_prog(program* prog, const char* tag);

// Consumes one reference of ref_count; the program is deallocated when both
// ref_count and funp_ref_count are zero.
void free_prog(program* prog);

// Releases the program: its names, strings, variable names, its references
// to inherited programs, its file name, line information and block.
void deallocate_program(program* prog);

// Called with every program block just before deallocate_program releases
// it (the interpreter keeps the bytes its trace of recent instructions
// still points at); null when nobody asked.
extern void (*program_release_hook)(const program* prog);

// ---------------------------------------------------------------------------
// Lookups.

// The function entry that function index `index` of `prog` resolves to,
// following aliases and inherited indexes.  When given, `defining_prog`
// receives the program that holds the entry, `index_offset` where that
// program's function indexes start in `prog`'s index space and
// `variable_offset` where its globals start among `prog`'s.  Returns null for an index
// outside the index space or one that leads nowhere (a damaged record).
const function_entry* find_func_entry(const program* prog, unsigned index,
                                      const program** defining_prog = nullptr,
                                      unsigned* index_offset = nullptr,
                                      unsigned* variable_offset = nullptr);

// Resolves an alias index to the index it stands for; others unchanged.
inline unsigned resolve_alias_index(const program* prog, unsigned index) {
    uint16_t flags = prog->func_flags[index];
    return (flags & FUNC_ALIAS) ? (flags & FUNC_ALIAS_MASK) : index;
}

// The inherit entry with the largest function_offset not above `index`
// (binary search), or null when the program inherits nothing.
const inherit_entry* find_inherit_for_index(const program* prog, unsigned index);

// Number of function indexes an inherited program occupies in an
// inheriting program: all of its indexes, less its global initialiser.
unsigned inherited_index_span(const program* prog);

// Total function indexes of a program (inherited + own).
inline unsigned num_function_indexes(const program* prog) {
    return prog->inherited_function_count + prog->num_own_functions;
}

// The shared-string name of global number n of `prog`.
char* variable_name(const program* prog, unsigned n);

// The type word of global number n of `prog` (same walk as variable_name).
uint16_t variable_type(const program* prog, unsigned n);

// Looks up an own function by its shared-string name (binary search over
// the ordinary part of the own table, ordered by name text).  Returns the
// entry number in `functions`, or -1.
int lookup_own_function(const program* prog, const char* shared_name);

// Looks up a function by shared-string name through the program and then
// its inherits from the last to the first.  Returns the function index in
// `prog`'s index space, or -1.  Only defined functions are returned
// (undefined and prototype-only indexes are skipped).
int find_function_index(const program* prog, const char* shared_name);

// The global initialiser entry ("#global_init#"), when the program has one:
// the last stored entry, recognised by a name beginning with "#".
const function_entry* global_init_entry(const program* prog);

// Maps a code offset to an absolute line (0 when there is no information).
int program_offset_to_line(const program* prog, unsigned offset);

// Maps an absolute line to (file string index, line within that file); the
// file index is the segment's file number minus one (-1: none recorded).
// Returns false when there is no line information or the line lies
// outside every segment.
bool program_line_to_file(const program* prog, int abs_line, int* file_index, int* line);

// Number of entries in an inherited program's function table that count as
// ordinary (not beginning with "#").
int num_ordinary_functions(const program* prog);
