// compiler/compiler.h - parser state, declarations, types and scopes, and
// the tree routines of expressions.
//
// The grammar (grammar.y) calls these while it reduces.  All state is per
// compilation and lives in globals: compile_file() starts a compilation by
// calling init_compiler_state() and ends it with clean_compiler_state().
#pragma once

#include <cstdint>

#include "compiler/program.h"

struct tree_node;
struct ident_entry;
struct program;

// ---------------------------------------------------------------------
// Provided by the lexer (lex.cpp): declared here so the parser can be
// built before the lexer's header settles.
int yylex();
void yyerror(const char* msg);
void yywarn(const char* msg);
extern int num_parse_error;     // errors counted in this compilation

// The generated parser (grammar.tab.cpp).
int yyparse();

// ---------------------------------------------------------------------
// Type words (codes, array and class bits, modifiers) are the program
// record's: compiler/program.h.

// Local-slot marks on a local's type word.
constexpr int LOCAL_MOD_REF = 0x0100;
constexpr int LOCAL_MOD_UNUSED = 0x0200;

// Compile context bits (`context`).
constexpr int CTX_LOOP = 0x001;
constexpr int CTX_SWITCH = 0x002;
constexpr int CTX_STRINGS = 0x004;
constexpr int CTX_NUMBERS = 0x008;
constexpr int CTX_DEFAULT = 0x010;
constexpr int CTX_RANGES = 0x020;
constexpr int CTX_NULL_CASE = 0x040;
constexpr int CTX_FOREACH = 0x080;
constexpr int CTX_CATCH = 0x100;
constexpr int CTX_ARG_LIST = 0x200;

// ---------------------------------------------------------------------
// Parser state.
extern tree_node* comp_trees[2];     // [0] function nodes, [1] global initialisers
constexpr int TREE_MAIN = 0;
constexpr int TREE_INIT = 1;
extern int context;
extern int current_type;
extern int global_modifiers;        // set by "modifiers :" at the top level
extern int exact_types;             // return type of the function being compiled, 0 = untyped

// Locals of the function being compiled.
constexpr int MAX_LOCAL_VARIABLES = 25;
extern int max_num_locals;              // slots used by the current function
extern int current_number_of_locals;    // names in scope
extern uint16_t* type_of_locals;        // type word per slot

// Resets the parser and declaration state for a new compilation.
void init_compiler_state();
// Releases all per-compilation state of the parser and declarations.
void clean_compiler_state();
