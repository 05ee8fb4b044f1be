// compiler/compiler.h - parser state, declarations, types and scopes, and
// the tree routines of expressions.
//
// The grammar (grammar.y) calls these while it reduces.  All state is per
// compilation and lives in globals: compile_file() starts a compilation by
// calling init_compiler_state() and ends it with clean_compiler_state().
#pragma once

#include <cstdint>
#include <string>

#include "values/program.h"


struct tree_node;
struct ident_entry;
struct program;

// ---------------------------------------------------------------------
// The lexer's token source and error reports (lex.h has them too; the
// declarations here keep this header free of the token definitions).
int yylex();
void yyerror(const char* msg);
void yywarn(const char* msg);
extern int num_parse_error;     // errors counted in this compilation

// The generated parser (grammar.tab.cpp).
int yyparse();

// Type words and modifier bits are the program record's.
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

// Called when the whole file has been parsed, before anything is released;
// null in the driver.  Tests use it to look at the trees.
extern void (*grammar_parse_hook)();

// Forgets the grammar's own bookkeeping of nested constructs (grammar.y).
void reset_grammar_state();
// Resets the parser and declaration state for a new compilation.
void init_compiler_state();
// Sets the innermost function-pointer context aside while a $( ) value is
// read in the enclosing code, and brings it back.
void suspend_function_context();
void resume_function_context();
// Pops every function-pointer context still open (after error recovery).
void drop_function_contexts();
// Releases all per-compilation state of the parser and declarations.
void clean_compiler_state();

// ---------------------------------------------------------------------
// Messages (types.cpp).

// yyerror/yywarn with printf formatting.
void yyerrorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void yywarnf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The printed form of a type word: modifiers, name, "* " for arrays.
std::string get_type_name(int type);
// "( " type1 "vs " type2 ")".
std::string get_two_types(int type1, int type2);
// Reports msg, ": \"", the type and "\"".
void type_error(const char* msg, int type);
// Reports msg followed by the two types and `tail` (may be null).
void error_with_types(const char* msg, int type1, int type2, const char* tail);
void warn_with_types(const char* msg, int type1, int type2, const char* tail);

// ---------------------------------------------------------------------
// Type relations (types.cpp).

// May a value of type t1 be used where t2 is expected?
bool compatible_types(int t1, int t2);
// compatible_types in either direction.
bool compatible_types2(int t1, int t2);
// May a variable of variable_type hold a value of value_type at run time?
bool type_may_hold(int variable_type, int value_type);
// True for int and mixed.
bool type_holds_int(int type);

// ---------------------------------------------------------------------
// Locals and scopes (decl.cpp).

void init_locals();
void reallocate_locals();
void clean_up_locals();
// Declares a local in the current scope; returns its slot ("Too many
// local variables" and 0 when 25 slots are in use).
int add_local_name(const char* name, int type);
// Declares an unnamed local slot (a parameter without a name).
int add_local_slot(int type);
// The identifier of name number i in scope (0 = outermost).
ident_entry* local_ident(int i);
// Takes the last n names out of scope, warning about unread ones.
void pop_n_locals(int n);
// Takes every name out of scope and resets the counters (end of a function).
void free_all_local_names(bool warn);
// Hide and restore the enclosing function's locals around an anonymous function.
void deactivate_current_locals();
void reactivate_current_locals();

// ---------------------------------------------------------------------
// Functions and classes (decl.cpp).

struct function_def;
struct function_entry;

// Declares or defines a function; returns its function_def number or -1.
int define_new_function(const char* name, int num_arg, int num_local, int flags, int type);
// The function entry of a def (own: in area 1; inherited: in its program).
function_entry* def_function_entry(const function_def* d);

// Member index of a class member by shared-string name, or -1 (no message).
int find_class_member(int which, const char* shared_name, int* type);
// As find_class_member, reporting a missing member.
int lookup_class_member(int which, const char* name, int* type);
// For e->m with e of type mixed: the member in any class of the compilation.
int lookup_any_class_member(const char* name, int* type);
int num_compiled_classes();

// ---------------------------------------------------------------------
// Calls (calls.cpp).

// Checks the arguments of a call of function_def `fdef`; returns the
// function's return type.
int validate_function_call(int fdef, tree_node* args);
// Builds the efun call node for efun row `row`, or a number 0 after an error.
tree_node* validate_efun_call(int row, tree_node* args);
// Fills `node` for a call of an inherited function named by `encoded`
// (":prog::f", "::f").
void arrange_call_inherited(const char* encoded, tree_node* node);
// A call of a function, simul_efun or efun by name.
tree_node* make_call_by_name(ident_entry* ihe, const char* name, tree_node* args);
// e->name(args): call_other.
tree_node* make_call_other(tree_node* object, const char* name, tree_node* args);
// (*f)(args): evaluate.
tree_node* make_evaluate_call(tree_node* f, tree_node* args);

// ---------------------------------------------------------------------
// Expressions (compiler.cpp).

bool is_number_node(const tree_node* n, int32_t value);
tree_node* make_string_node(const char* text);   // stores it in the string table
// Discards the value of an expression: returns the tree that keeps only its
// side effects (possibly none), without messages.
tree_node* insert_pop_value(tree_node* expr);
// As insert_pop_value, warning when nothing is left.
tree_node* pop_value(tree_node* expr);
// Drops the value of the guarded expression of catch(e) and
// time_expression(e) while keeping every operation that may raise an error.
tree_node* guarded_pop_value(tree_node* expr);
tree_node* do_promotions(tree_node* value, int type);

tree_node* make_variable_read(ident_entry* ihe, const char* name);
tree_node* make_lvalue(tree_node* expr);
// Drops the bookkeeping of assignments in progress (end of a function).
void forget_pending_writes();
tree_node* make_assignment(tree_node* lvalue, int op, tree_node* value);
tree_node* make_inc_dec(int op, tree_node* lvalue);
tree_node* make_cast(int type, tree_node* expr);

tree_node* binary_add(tree_node* l, tree_node* r);
tree_node* binary_subtract(tree_node* l, tree_node* r);
tree_node* binary_multiply(tree_node* l, tree_node* r);
tree_node* binary_divide(tree_node* l, tree_node* r);
// % ^ << >> (and & | on ints): both sides must hold an int.
tree_node* binary_int_op(tree_node* l, tree_node* r, int op, const char* name);
tree_node* binary_or_and(tree_node* l, tree_node* r, int op, const char* name);
tree_node* make_equality(tree_node* l, tree_node* r, int op);
tree_node* make_order(tree_node* l, tree_node* r, int op);
tree_node* make_land_lor(tree_node* l, tree_node* r, int op);
tree_node* make_conditional(tree_node* c, tree_node* a, tree_node* b);
tree_node* make_not(tree_node* x);
tree_node* make_compl(tree_node* x);
tree_node* make_negate(tree_node* x);

tree_node* make_index(tree_node* v, tree_node* i, bool reverse);
// code: OP_NN_RANGE, OP_RN_RANGE, OP_RR_RANGE, OP_NR_RANGE, OP_NE_RANGE, OP_RE_RANGE.
tree_node* make_range_node(int code, tree_node* v, tree_node* a, tree_node* b);
tree_node* make_member_access(tree_node* e, const char* name);
tree_node* make_new_class(ident_entry* ihe, const char* name, tree_node* inits);

tree_node* make_sscanf(tree_node* s, tree_node* fmt, tree_node* lvalues);
tree_node* make_parse_command(tree_node* s, tree_node* env, tree_node* pattern, tree_node* lvalues);

// Function pointers.
tree_node* make_function_pointer(int token_value, tree_node* args);
tree_node* make_efun_pointer(int row, tree_node* args);
tree_node* make_functional(tree_node* body);

// Constant folding of case-label expressions.
int32_t fold_case_binary(int32_t a, int32_t b, int op);

// The node that ends a function body when it does not end in a return.
tree_node* append_return(tree_node* body);

// Does a function pointer / anonymous function use the object?
void note_object_use();

// Defines "#global_init#" (no arguments, no locals, hidden and strict,
// returning void); returns its function_def number or -1.
int define_global_init();

struct function_context_t;

// Marks the innermost function-pointer context as using the object's
// globals or functions; object_use_marked() tells and forgets it.
void mark_object_use(const function_context_t* fc);
bool object_use_marked(const function_context_t* fc);
