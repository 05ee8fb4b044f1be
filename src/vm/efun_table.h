// vm/efun_table.h - the efun declarations and the tables built from them.
//
// Every efun is declared once, in vm/efun_table.def.  From that list come
// the rows `predefs` (names, codes, argument counts and types, defaults:
// read by the lexer's identifier table and the compiler's call checks), the
// instruction table `instrs` (per code: counts, run-time type masks, default,
// result, name: read by the interpreter).  The dispatch table `efun_table`
// of routines f_<name> (indexed by code - 120) is declared here and filled
// in by the efun floor.
//
// The tables are built at compile time, in the state that start-up
// preparation leaves them in: alias rows hold their base code (with
// EFUN_ROW_ALIAS set) and internal rows hold their name without the "_"
// (with EFUN_ROW_INTERNAL set); `instrs` keeps the underscored names.
#pragma once

#include <array>
#include <cstdint>

#include "base/error.h"
#include "values/program.h"
#include "vm/opcodes.h"

// The default of the last argument.
constexpr int16_t DEFAULT_NONE = 255;          // no default
constexpr int16_t DEFAULT_THIS_OBJECT = 254;   // the current object

// Row flags.
constexpr uint8_t EFUN_ROW_ALIAS    = 0x1;     // shares the code of its base row
constexpr uint8_t EFUN_ROW_INTERNAL = 0x2;     // reached by the compiler only; never an identifier

// The alias mark of a code in the declaration list.
constexpr int EFUN_ALIAS_BIT = 0x400;

// Run-time type mask of "any value" (every value tag and the ref tag).
constexpr uint16_t EFUN_MASK_ANY = 0x43fe;

constexpr int EFUN_MAX_CHECKED_ARGS = 4;

// One declared efun name.
struct efun_row {
    const char* name;         // LPC name (internal rows: without the "_")
    int32_t code;             // 120 .. 353 (alias rows: the base row's code)
    int16_t min_args;
    int16_t max_args;         // -1: any number
    uint16_t result_type;     // compile-time type word
    uint16_t type[EFUN_MAX_CHECKED_ARGS];  // run-time masks of arguments 1..4
    int16_t arg_index;        // start of this row's lists in efun_arg_types
    int16_t default_arg;      // DEFAULT_NONE, DEFAULT_THIS_OBJECT, or a number
    uint8_t flags;            // EFUN_ROW_*
};

// One entry of the instruction table (codes 0 .. 353).
struct instr_entry {
    int16_t max_args;
    int16_t min_args;
    uint16_t type[EFUN_MAX_CHECKED_ARGS];
    int16_t default_arg;
    int16_t ret_type;
    const char* name;         // registered name (may begin with "_"), or nullptr
    int32_t arg_index;
};

typedef void (*efun_routine)();

constexpr int NUM_EFUN_ROWS = 256;

extern const std::array<efun_row, NUM_EFUN_ROWS> predefs;
extern std::array<instr_entry, NUM_INSTRS> instrs;
// The routine of each efun code (index code - EFUN_FIRST_CODE).  The
// routines live in the efun floor, which fills this table in from its
// install step before main (efuns/efun_routines.cpp); the interpreter
// indexes it directly.
extern efun_routine efun_table[NUM_EFUNS];

// The compile-time argument type lists: for each row from arg_index, each
// argument's accepted type words followed by a 0.
extern const uint16_t* const efun_arg_types;
extern const int num_efun_arg_types;

// Row indexes of the internal rows (for conversions, "->", calling a
// function value, the current-object default and "new").
extern const int to_int_efun;
extern const int to_float_efun;
extern const int arrow_efun;
extern const int evaluate_efun;
extern const int this_efun;
extern const int new_efun;

// Efun codes by name: EFUN_explode, EFUN__call_other, ...
enum efun_code : int {
#define EFUN(routine, name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4) EFUN_##routine = code,
#define EFUN_ALIAS(name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4)
#include "vm/efun_table.def"
#undef EFUN
#undef EFUN_ALIAS
};

// The compile-time type list of argument `arg` (0-based) of row `row`: type
// words ending with a 0; an empty list for an argument the row does not
// list (beyond its declared ones, or the unchecked rest of a varargs efun).
const uint16_t* efun_arg_list(int row, int arg);

// The row index of a visible efun name (internal rows excluded), or -1.
int lookup_efun_row(const char* name);

// The row index of the base row of a code, or -1.
int efun_base_row(int code);

// ---------------------------------------------------------------------------
// Argument checks (run time).

// bad_argument and bad_arg: base/error.h.

// The expected-types text of a mask ("int or string", ...): the names of
// the types in tag order separated by " or ".  Writes into buf (always
// terminated) and returns it.
const char* type_mask_names(int mask, char* buf, unsigned size);

// Checks `num` arguments ending at `top` (top is the last argument) against
// the masks of `code` in instrs, raising bad_argument for the first that
// fails.  Only the first EFUN_MAX_CHECKED_ARGS can be checked.
void check_efun_args(const struct svalue* top, int num, int code);

// ---------------------------------------------------------------------------
// Compile-time type lists (one bit per kind) used in efun_table.def.
constexpr uint32_t TS_INT          = 0x001;
constexpr uint32_t TS_STRING       = 0x002;
constexpr uint32_t TS_OBJECT       = 0x004;
constexpr uint32_t TS_MAPPING      = 0x008;
constexpr uint32_t TS_FUNCTION     = 0x010;
constexpr uint32_t TS_FLOAT        = 0x020;
constexpr uint32_t TS_BUFFER       = 0x040;
constexpr uint32_t TS_MIXED        = 0x080;
constexpr uint32_t TS_ARRAY        = 0x100;   // array of mixed
constexpr uint32_t TS_STRING_ARRAY = 0x200;
constexpr uint32_t TS_OBJECT_ARRAY = 0x400;
