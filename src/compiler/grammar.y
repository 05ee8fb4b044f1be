/* compiler/grammar.y - the LALR(1) grammar of LPC and its actions.
 *
 * The parser reads the lexer's tokens, declares functions, globals, locals
 * and classes while it reduces, performs inherit statements and builds the
 * syntax trees that the code generator turns into bytecode.  Expression
 * actions are mostly calls into compiler.cpp; keep the productions, their
 * precedences and the points where actions run exactly as they are: the
 * error-recovery behaviour and the order of declarations depend on them.
 */

%code requires {
#include <cstdint>
struct ident_entry;
struct tree_node;

/* A statement's tree together with the number of locals it declared. */
struct parse_decl {
    tree_node* node;
    int num;
};
}

%code top {
/* The value stack holds plain data, so it may grow by copying.  It starts
 * with room for 200 states and doubles as needed.  A statement list is
 * right-recursive, so every statement of a block stays on the stack until
 * the block ends: the limit leaves room for long function bodies (close to
 * 2000 statements in one block) while deeply nested input still ends in
 * "memory exhausted" before the trees get too deep for the recursive walks
 * of the code generator. */
#define YYSTYPE_IS_TRIVIAL 1
#define YYINITDEPTH 200
#define YYMAXDEPTH 2000
}

%{
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/ident.h"
#include "compiler/lex.h"
#include "compiler/world_interface.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/efun_table.h"
#include "vm/opcodes.h"
#include "compiler/scratchpad.h"
#include "compiler/trees.h"
#include "compiler/generate.h"
#include "compiler/compile_file.h"
#include "compiler/preprocess.h"

namespace {

// The enclosing function's state while an anonymous function is read.
struct anon_saved {
    int context, exact_types, current_type;
};
std::vector<anon_saved> anon_stack;
bool missing_type_reported = false;

tree_node* mixed_zero();
int parse_modifiers(int mods);
int declare_local(const char* name, int type);
void declare_parameter(const char* name, int type);
void define_global(const char* name, int star, tree_node* init, int op);
int begin_class(const char* name);
void end_class(const char* name, int which);
void declare_member(const char* name, int type);
tree_node* make_case_label(tree_node* lo, tree_node* hi, int form);
tree_node* make_default_label();
tree_node* make_jump(bool is_break);
tree_node* make_foreach_variable(ident_entry* ihe, const char* name, int slot);
tree_node* make_loop(int type, tree_node* body, tree_node* step, tree_node* cond);
int efun_override_row(const char* name);
char* encode_name(const char* prefix, const char* name);
void end_function(const char* name, int flags, int type, int nargs, parse_decl body);
void restore_context(int saved);
void reset_function_scope();

constexpr int CASE_SINGLE = 0, CASE_RANGE = 1, CASE_FROM = 2, CASE_TO = 3;
constexpr int ELLIPSIS_FLAG = 0x10000;
constexpr int FOH_PUSHED = 0x40000000;   // function_open_head: "(:" pushed a context

}  // namespace
%}

%union {
    int32_t number;          /* type word, count, opcode, modifiers | type */
    float real;
    char* string;            /* scratch string */
    ident_entry* ihe;
    tree_node* node;
    parse_decl decl;         /* statement: tree + locals declared */
    void* ptr;
}

/* Value-carrying terminals. */
%token <string> L_STRING "string-constant"
%token <number> L_NUMBER "number"
%token <real>   L_REAL "real"
%token <number> L_BASIC_TYPE "basic-type"
%token <number> L_TYPE_MODIFIER "type-modifier"
%token <ihe>    L_DEFINED_NAME "defined-name"
%token <string> L_IDENTIFIER "identifier"
%token <number> L_ASSIGN "assignment"
%token <number> L_ORDER "order"
%token <number> L_NEW_FUNCTION_OPEN "new-function-open"
%token <number> L_PARAMETER "parameter"

/* Keywords. */
%token L_BREAK "break"
%token L_CASE "case"
%token L_CATCH "catch"
%token L_CLASS "class"
%token L_CONTINUE "continue"
%token L_DEFAULT "default"
%token L_DO "do"
%token L_EFUN "efun"
%token L_ELSE "else"
%token L_FOR "for"
%token L_FOREACH "foreach"
%token L_IF "if"
%token L_IN "in"
%token L_INHERIT "inherit"
%token L_NEW "new"
%token L_PARSE_COMMAND "parse_command"
%token L_RETURN "return"
%token L_SSCANF "sscanf"
%token L_SWITCH "switch"
%token L_TIME_EXPRESSION "time_expression"
%token L_WHILE "while"

/* Multi-character operators. */
%token L_INC "++"
%token L_DEC "--"
%token L_LAND "&&"
%token L_LOR "||"
%token L_LSH "<<"
%token L_RSH ">>"
%token L_NOT "!"
%token L_NE "!="
%token L_EQ "=="
%token L_RANGE ".."
%token L_DOT_DOT_DOT "..."
%token L_ARROW "->"
%token L_COLON_COLON "::"
%token L_ARRAY_OPEN "({"
%token L_MAPPING_OPEN "(["
%token L_FUNCTION_OPEN "(:"

/* Never produced by the lexer: gives the empty else part its precedence. */
%token L_LOWER_THAN_ELSE

/* Loosest first. */
%nonassoc L_LOWER_THAN_ELSE
%nonassoc L_ELSE
%left ','
%right L_ASSIGN
%right '?'
%left L_LOR
%left L_LAND
%left '|'
%left '^'
%left '&'
%left L_EQ L_NE
%left '<' L_ORDER
%left L_LSH L_RSH
%left '+' '-'
%left '*' '%' '/'
%right L_NOT '~' L_INC L_DEC
%left '[' L_ARROW

%expect 0


%type <number> modifier_list declaration_head optional_type optional_star single_type
%type <number> type_specifier parameter_type cast_prefix parameter_list_opt parameter_list
%type <number> parameter efun_name function_open_head constant_expression typed_local
%type <string> any_name local_name function_reference constant_string string_literal_sequence
%type <node> expression assign_expression lvalue primary call string_value catch_expression
%type <node> timed_expression sscanf_expression parse_command_expression number_literal
%type <node> real_literal argument_list argument_list_opt pair_list pair_list_opt pair
%type <node> member_initialiser member_initialiser_list lvalue_list_opt guarded_code
%type <node> optional_expression typed_local_with_init else_part case_label case_value
%type <node> switch_body global_declarator
%type <decl> function_body block local_declaration_list local_declarator_list local_declarator
%type <decl> statement_list statement if_statement while_statement do_statement
%type <decl> switch_statement return_statement scoped_statement for_statement
%type <decl> foreach_statement for_initialiser foreach_variables foreach_variable argument

%%

source_file
    : top_level_list
        {
            if (grammar_parse_hook)
                grammar_parse_hook();
        }
    ;

top_level_list
    : top_level_list top_level_item optional_semicolon
    | %empty
    ;

optional_semicolon
    : %empty
    | ';'
        { yywarn("Extra ';'. Ignored."); }
    ;

top_level_item
    : declaration_head optional_star any_name
        {
            int mods = parse_modifiers(($1 >> 16) & 0xffff);
            int type = $1 & 0xffff;
            reset_function_scope();
            if (type) {
                type |= $2;
                exact_types = type;
            } else if (!(pragmas & PRAGMA_STRICT_TYPES)) {
                exact_types = 0;
            } else if (std::strcmp($3, "create") == 0) {
                type = TYPE_VOID;
                exact_types = TYPE_VOID;
            } else {
                yyerror("\"#pragma strict_types\" requires type of function");
                exact_types = 0;
            }
            $<number>$ = (mods << 16) | type;
        }
      '(' parameter_list_opt ')'
        {
            int flags = ($<number>4 >> 16) & 0xffff;
            if ($6 & ELLIPSIS_FLAG)
                flags |= FUNC_TRUE_VARARGS | FUNC_VARARGS;
            define_new_function($3, $6 & 0xffff, 0, flags | FUNC_PROTOTYPE, $<number>4 & 0xffff);
            context = 0;
            $<number>$ = flags;
        }
      function_body
        { end_function($3, $<number>8, $<number>4 & 0xffff, $6 & 0xffff, $9); }
    | declaration_head global_declarator_list ';'
        {
            // A name used before it was declared may have been made a local.
            free_all_local_names(false);
        }
    | inherit_statement
    | class_definition
    | default_modifiers
    ;

default_modifiers
    : modifier_list ':'
        {
            int m = $1;
            if (!m)
                yyerror("modifier list may not be empty.");
            if (m & FUNC_VARARGS) {
                yyerror("Illegal modifier 'varargs' in global modifier list.");
                m &= ~FUNC_VARARGS;
            }
            if (!(m & DECL_ACCESS))
                m |= DECL_VISIBLE;
            global_modifiers = m;
        }
    ;

inherit_statement
    : modifier_list L_INHERIT constant_string ';'
        {
            if (inherit_program($3, $1))
                YYACCEPT;
        }
    ;

function_body
    : block
        { $$ = $1; $$.num = 1; }
    | ';'
        { $$.node = nullptr; $$.num = 0; }
    | error
        {
            // Nothing opened inside the lost body stays open while the rest
            // of the file is read.
            reset_function_scope();
            $$.node = nullptr;
            $$.num = -1;
        }
    ;

any_name
    : L_DEFINED_NAME
        { $$ = const_cast<char*>($1->name); }
    | L_IDENTIFIER
    ;

/* Modifiers and types */

modifier_list
    : %empty
        { $$ = 0; }
    | L_TYPE_MODIFIER modifier_list
        { $$ = $1 | $2; }
    ;

declaration_head
    : modifier_list optional_type
        {
            $$ = ($1 << 16) | $2;
            current_type = $$;
            missing_type_reported = false;
        }
    ;

optional_type
    : type_specifier
    | %empty
        { $$ = 0; }
    ;

optional_star
    : %empty
        { $$ = 0; }
    | '*'
        { $$ = TYPE_MOD_ARRAY; }
    ;

single_type
    : L_BASIC_TYPE
    | L_CLASS L_DEFINED_NAME
        {
            if ($2->class_index >= 0) {
                $$ = TYPE_MOD_CLASS | $2->class_index;
            } else {
                yyerrorf("Undefined class '%s'", $2->name);
                $$ = TYPE_ANY;
            }
        }
    | L_CLASS L_IDENTIFIER
        {
            yyerrorf("Undefined class '%s'", $2);
            $$ = TYPE_ANY;
        }
    ;

type_specifier
    : single_type
    ;

parameter_type
    : type_specifier
    ;

cast_prefix
    : '(' type_specifier optional_star ')'
        { $$ = $2 | $3; }
    ;

/* Classes */

class_definition
    : modifier_list L_CLASS any_name '{'
        { $<number>$ = begin_class($3); }
      member_declarations '}'
        { end_class($3, $<number>5); }
    ;

member_declarations
    : %empty
    | member_declarations type_specifier
        {
            if ($2 == TYPE_VOID)
                yyerror("Illegal to declare class member of type void.");
            current_type = $2;
        }
      member_declarator_list ';'
    ;

member_declarator
    : optional_star any_name
        { declare_member($2, current_type | $1); }
    ;

member_declarator_list
    : member_declarator
    | member_declarator ',' member_declarator_list
    ;

/* Parameters */

parameter_list_opt
    : %empty
        { $$ = 0; }
    | parameter_list
        { $$ = max_num_locals; }
    | parameter_list L_DOT_DOT_DOT
        {
            $$ = max_num_locals | ELLIPSIS_FLAG;
            if (max_num_locals > 0) {
                int t = type_of_locals[max_num_locals - 1];
                if (t & LOCAL_MOD_REF)
                    yyerror("Variable to hold remainder of args may not be a reference");
                t &= 0xff;
                if (t != TYPE_ANY && !(t & TYPE_MOD_ARRAY))
                    yywarn("Variable to hold remainder of arguments should be an array.");
            }
        }
    ;

parameter_list
    : parameter
        { $$ = $1 ? 1 : -1; }
    | parameter_list ',' parameter
        {
            if ($1 < 0)
                yyerror("argument of type void must be the only argument.");
            else if ($3 == 0)
                yyerror("Illegal to declare argument of type void.");
            $$ = 1;
        }
    ;

parameter
    : parameter_type optional_star
        {
            int type = $1 | $2;
            if (type == TYPE_VOID) {
                $$ = 0;
            } else {
                if (max_num_locals >= MAX_LOCAL_VARIABLES)
                    yyerror("Too many local variables");
                else
                    type_of_locals[max_num_locals++] = (uint16_t)type;
                $$ = 1;
            }
        }
    | parameter_type optional_star local_name
        {
            int type = $1 | $2;
            if (type == TYPE_VOID)
                yyerror("Illegal to declare argument of type void.");
            else
                declare_parameter($3, type);
            $$ = 1;
        }
    | local_name
        {
            if (exact_types)
                yyerror("Missing type for argument");
            declare_parameter($1, TYPE_ANY);
            $$ = 1;
        }
    ;

/* Global variables */

global_declarator_list
    : global_declarator
    | global_declarator ',' global_declarator_list
    ;

global_declarator
    : optional_star any_name
        { define_global($2, $1, nullptr, 0); $$ = nullptr; }
    | optional_star any_name L_ASSIGN assign_expression
        { define_global($2, $1, $4, $3); $$ = nullptr; }
    ;

/* Blocks and local variables */

block
    : '{' local_declaration_list statement_list '}'
        {
            $$.node = make_sequence_node($2.node, $3.node);
            $$.num = $2.num;
            pop_n_locals($2.num);
        }
    ;

local_declaration_list
    : %empty
        { $$.node = nullptr; $$.num = 0; }
    | local_declaration_list type_specifier
        {
            if ($2 == TYPE_VOID)
                yyerror("Illegal to declare local variable of type void.");
            current_type = $2;
        }
      local_declarator_list ';'
        {
            $$.node = make_sequence_node($1.node, $4.node);
            $$.num = $1.num + $4.num;
        }
    ;

local_declarator_list
    : local_declarator
    | local_declarator ',' local_declarator_list
        {
            $$.node = make_sequence_node($1.node, $3.node);
            $$.num = $1.num + $3.num;
        }
    ;

local_declarator
    : optional_star local_name
        {
            $$.node = nullptr;
            $$.num = declare_local($2, (current_type | $1) | LOCAL_MOD_UNUSED) >= 0 ? 1 : 0;
        }
    | optional_star local_name L_ASSIGN assign_expression
        {
            int type = current_type | $1;
            if ($3 != OP_ASSIGN)
                yyerror("Only '=' is allowed in initializers.");
            if (!compatible_types($4->type, type)) {
                std::string tail = std::string(" when initializing ") + $2;
                error_with_types("Type mismatch ", type, $4->type, tail.c_str());
            }
            tree_node* value = do_promotions($4, type);
            int slot = declare_local($2, type | LOCAL_MOD_UNUSED);
            $$.node = nullptr;
            $$.num = 0;
            if (slot >= 0) {
                tree_node* n = new_node();
                n->kind = NODE_UNARY_BYTE;
                n->v.number = OP_VOID_ASSIGN_LOCAL;
                n->l.number = slot;
                n->r.expr = value;
                $$.node = n;
                $$.num = 1;
            }
        }
    ;

typed_local
    : parameter_type optional_star local_name
        { $$ = declare_local($3, $1 | $2); }
    ;

typed_local_with_init
    : typed_local L_ASSIGN assign_expression
        {
            if ($2 != OP_ASSIGN)
                yyerror("Only '=' is allowed in initializers.");
            if ($1 < 0) {
                $$ = $3;
            } else {
                int type = type_of_locals[$1] & 0xff;
                if (!compatible_types($3->type, type))
                    error_with_types("Type mismatch ", type, $3->type, " when initializing.");
                tree_node* value = do_promotions($3, type);
                $$ = make_binary_node(OP_ASSIGN, value, make_opcode_1_node(OP_LOCAL_LVALUE, $1, type), value->type);
            }
        }
    ;

local_name
    : L_IDENTIFIER
    | L_DEFINED_NAME
        { $$ = const_cast<char*>($1->name); }
    ;

/* Statements */

statement_list
    : %empty
        { $$.node = nullptr; $$.num = 0; }
    | statement statement_list
        {
            $$.node = make_sequence_node($1.node, $2.node);
            $$.num = $1.num + $2.num;
        }
    | error ';'
        { $$.node = nullptr; $$.num = 0; }
    ;

statement
    : expression ';'
        { $$.node = pop_value($1); $$.num = 0; }
    | if_statement
    | while_statement
    | do_statement
    | switch_statement
    | return_statement
    | scoped_statement
    | ';'
        { $$.node = nullptr; $$.num = 0; }
    | L_BREAK ';'
        { $$.node = make_jump(true); $$.num = 0; }
    | L_CONTINUE ';'
        { $$.node = make_jump(false); $$.num = 0; }
    ;

scoped_statement
    : block
    | for_statement
    | foreach_statement
    ;

if_statement
    : L_IF '(' expression ')' statement else_part
        {
            tree_node* cond = $3;
            if (cond->kind == NODE_BINARY && cond->v.number == OP_NE) {
                if (is_number_node(cond->r.expr, 0))
                    cond = cond->l.expr;
                else if (is_number_node(cond->l.expr, 0))
                    cond = cond->r.expr;
            }
            tree_node* then_part = $5.node;
            tree_node* else_part = $6;
            $$.num = 0;
            if (!then_part && !else_part) {
                $$.node = insert_pop_value(cond);
            } else {
                if (!then_part) {
                    cond = make_not(cond);
                    then_part = else_part;
                    else_part = nullptr;
                }
                tree_node* n = new_node();
                n->kind = NODE_IF;
                n->v.expr = cond;
                n->l.expr = then_part;
                n->r.expr = else_part;
                $$.node = n;
            }
        }
    ;

else_part
    : %empty %prec L_LOWER_THAN_ELSE
        { $$ = nullptr; }
    | L_ELSE statement
        { $$ = $2.node; }
    ;

while_statement
    : L_WHILE '(' expression ')'
        { $<number>$ = context; context = CTX_LOOP; }
      statement
        {
            restore_context($<number>5);
            $$.node = make_loop(LOOP_WHILE, $6.node, nullptr, $3);
            $$.num = 0;
        }
    ;

do_statement
    : L_DO
        { $<number>$ = context; context = CTX_LOOP; }
      statement L_WHILE '(' expression ')' ';'
        {
            restore_context($<number>2);
            $$.node = make_loop(LOOP_DO, $3.node, nullptr, $6);
            $$.num = 0;
        }
    ;

for_statement
    : L_FOR '(' for_initialiser ';' optional_expression ';' optional_expression ')'
        { $<number>$ = context; context = CTX_LOOP; }
      statement
        {
            restore_context($<number>9);
            tree_node* step = pop_value($7);
            if (step && step->kind == NODE_UNARY && step->v.number == OP_INC && step->r.expr &&
                step->r.expr->kind == NODE_OPCODE_BYTE && step->r.expr->v.number == OP_LOCAL_LVALUE)
                step = make_opcode_1_node(OP_LOOP_INCR, step->r.expr->l.number, 0);
            $$.node = make_sequence_node($3.node, make_loop(LOOP_WHILE, $10.node, step, $5));
            $$.num = 0;
            pop_n_locals($3.num);
        }
    ;

for_initialiser
    : optional_expression
        { $$.node = pop_value($1); $$.num = 0; }
    | typed_local_with_init
        {
            bool declared = $1 && $1->kind == NODE_BINARY && $1->v.number == OP_ASSIGN;
            $$.node = pop_value($1);
            $$.num = declared ? 1 : 0;
        }
    ;

optional_expression
    : %empty
        { $$ = nullptr; }
    | expression
    ;

foreach_statement
    : L_FOREACH '(' foreach_variables L_IN assign_expression ')'
        { $<number>$ = context; context = CTX_LOOP | CTX_FOREACH; }
      statement
        {
            restore_context($<number>7);
            tree_node* header = $3.node;
            header->v.expr = $5;
            tree_node* loop = new_node();
            loop->kind = NODE_LOOP;
            loop->type = LOOP_FOREACH;
            loop->v.expr = $8.node;
            loop->l.expr = nullptr;
            loop->r.expr = make_opcode_node(OP_NEXT_FOREACH, 0);
            $$.node = make_sequence_node(header, loop);
            $$.num = 0;
            pop_n_locals($3.num);
        }
    ;

foreach_variables
    : foreach_variable
        {
            tree_node* h = new_node();
            h->kind = NODE_FOREACH_HEADER;
            h->l.expr = $1.node;
            h->r.expr = nullptr;
            $$.node = h;
            $$.num = $1.num;
        }
    | foreach_variable ',' foreach_variable
        {
            tree_node* key = $1.node;
            if (key->kind == NODE_OPCODE_BYTE && key->v.number == OP_LOCAL_LVALUE &&
                (type_of_locals[key->l.number] & LOCAL_MOD_REF))
                yyerror("Mapping key may not be a reference in foreach()");
            tree_node* h = new_node();
            h->kind = NODE_FOREACH_HEADER;
            h->l.expr = key;
            h->r.expr = $3.node;
            $$.node = h;
            $$.num = $1.num + $3.num;
        }
    ;

foreach_variable
    : L_DEFINED_NAME
        { $$.node = make_foreach_variable($1, $1->name, -1); $$.num = 0; }
    | typed_local
        { $$.node = make_foreach_variable(nullptr, nullptr, $1); $$.num = $1 >= 0 ? 1 : 0; }
    | L_IDENTIFIER
        { $$.node = make_foreach_variable(nullptr, $1, -1); $$.num = 0; }
    ;

return_statement
    : L_RETURN ';'
        {
            if (exact_types && exact_types != TYPE_VOID)
                yywarn("Non-void functions must return a value.");
            tree_node* n = new_node();
            n->kind = NODE_RETURN;
            $$.node = n;
            $$.num = 0;
        }
    | L_RETURN expression ';'
        {
            if (exact_types && !compatible_types($2->type, exact_types))
                error_with_types("Type of returned value doesn't match function return type ",
                                 exact_types, $2->type, nullptr);
            tree_node* n = new_node();
            n->kind = NODE_RETURN;
            n->r.expr = is_number_node($2, 0) ? nullptr : $2;
            $$.node = n;
            $$.num = 0;
        }
    ;

/* Switch */

switch_statement
    : L_SWITCH '(' expression ')'
        {
            int start = area_count<tree_node*>(A_CASES);
            $<number>$ = (start << 10) | (context & 0x3ff);
            context = (context & CTX_LOOP) | CTX_SWITCH;
        }
      '{' local_declaration_list case_label switch_body '}'
        {
            int saved = $<number>5;
            tree_node* body = make_sequence_node($7.node, make_sequence_node($8, $9));
            tree_node* n = new_node();
            if (context & CTX_STRINGS)
                n->kind = NODE_SWITCH_STRINGS;
            else if (context & CTX_RANGES)
                n->kind = NODE_SWITCH_RANGES;
            else
                n->kind = NODE_SWITCH_NUMBERS;
            if ((context & CTX_DEFAULT) && !(context & (CTX_STRINGS | CTX_NUMBERS | CTX_NULL_CASE | CTX_RANGES)))
                yyerror("need case statements in switch/case, not just default:");
            n->v.expr = nullptr;
            n->l.expr = $3;
            n->r.expr = body;
            prepare_cases(n, saved >> 10);
            restore_context(saved & 0x3ff);
            pop_n_locals($7.num);
            $$.node = n;
            $$.num = 0;
        }
    ;

switch_body
    : case_label switch_body
        { $$ = make_sequence_node($1, $2); }
    | statement switch_body
        { $$ = make_sequence_node($1.node, $2); }
    | %empty
        { $$ = nullptr; }
    ;

case_label
    : L_CASE case_value ':'
        { $$ = make_case_label($2, nullptr, CASE_SINGLE); }
    | L_CASE case_value L_RANGE case_value ':'
        { $$ = make_case_label($2, $4, CASE_RANGE); }
    | L_CASE case_value L_RANGE ':'
        { $$ = make_case_label($2, nullptr, CASE_TO); }
    | L_CASE L_RANGE case_value ':'
        { $$ = make_case_label($3, nullptr, CASE_FROM); }
    | L_DEFAULT ':'
        { $$ = make_default_label(); }
    ;

case_value
    : constant_expression
        { $$ = make_number_node($1); }
    | constant_string
        { $$ = make_string_node($1); }
    ;

constant_expression
    : constant_expression '|' constant_expression
        { $$ = fold_case_binary($1, $3, '|'); }
    | constant_expression '^' constant_expression
        { $$ = fold_case_binary($1, $3, '^'); }
    | constant_expression '&' constant_expression
        { $$ = fold_case_binary($1, $3, '&'); }
    | constant_expression L_EQ constant_expression
        { $$ = fold_case_binary($1, $3, OP_EQ); }
    | constant_expression L_NE constant_expression
        { $$ = fold_case_binary($1, $3, OP_NE); }
    | constant_expression L_ORDER constant_expression
        { $$ = fold_case_binary($1, $3, $2); }
    | constant_expression '<' constant_expression
        { $$ = fold_case_binary($1, $3, OP_LT); }
    | constant_expression L_LSH constant_expression
        { $$ = fold_case_binary($1, $3, OP_LSH); }
    | constant_expression L_RSH constant_expression
        { $$ = fold_case_binary($1, $3, OP_RSH); }
    | constant_expression '+' constant_expression
        { $$ = fold_case_binary($1, $3, '+'); }
    | constant_expression '-' constant_expression
        { $$ = fold_case_binary($1, $3, '-'); }
    | constant_expression '*' constant_expression
        { $$ = fold_case_binary($1, $3, '*'); }
    | constant_expression '%' constant_expression
        { $$ = fold_case_binary($1, $3, '%'); }
    | constant_expression '/' constant_expression
        { $$ = fold_case_binary($1, $3, '/'); }
    | '(' constant_expression ')'
        { $$ = $2; }
    | L_NUMBER
    | '-' L_NUMBER
        { $$ = (int32_t)(0u - (uint32_t)$2); }
    | L_NOT L_NUMBER
        { $$ = !$2; }
    | '~' L_NUMBER
        { $$ = ~$2; }
    ;

/* Expressions */

expression
    : assign_expression
    | expression ',' assign_expression
        {
            tree_node* first = insert_pop_value($1);
            $$ = make_sequence_node(first, $3);
            if ($$ != $3)
                $$->type = $3->type;
        }
    ;

assign_expression
    : lvalue L_ASSIGN assign_expression
        { $$ = make_assignment($1, $2, $3); }
    | error L_ASSIGN assign_expression
        {
            yyerror("Illegal LHS");
            $$ = mixed_zero();
        }
    | assign_expression '?' assign_expression ':' assign_expression %prec '?'
        { $$ = make_conditional($1, $3, $5); }
    | assign_expression L_LOR assign_expression
        { $$ = make_land_lor($1, $3, OP_LOR); }
    | assign_expression L_LAND assign_expression
        { $$ = make_land_lor($1, $3, OP_LAND); }
    | assign_expression '|' assign_expression
        { $$ = binary_or_and($1, $3, OP_OR, "|"); }
    | assign_expression '^' assign_expression
        { $$ = binary_int_op($1, $3, OP_XOR, "^"); }
    | assign_expression '&' assign_expression
        { $$ = binary_or_and($1, $3, OP_AND, "&"); }
    | assign_expression L_EQ assign_expression
        { $$ = make_equality($1, $3, OP_EQ); }
    | assign_expression L_NE assign_expression
        { $$ = make_equality($1, $3, OP_NE); }
    | assign_expression L_ORDER assign_expression
        { $$ = make_order($1, $3, $2); }
    | assign_expression '<' assign_expression
        { $$ = make_order($1, $3, OP_LT); }
    | assign_expression L_LSH assign_expression
        { $$ = binary_int_op($1, $3, OP_LSH, "<<"); }
    | assign_expression L_RSH assign_expression
        { $$ = binary_int_op($1, $3, OP_RSH, ">>"); }
    | assign_expression '+' assign_expression
        { $$ = binary_add($1, $3); }
    | assign_expression '-' assign_expression
        { $$ = binary_subtract($1, $3); }
    | assign_expression '*' assign_expression
        { $$ = binary_multiply($1, $3); }
    | assign_expression '%' assign_expression
        { $$ = binary_int_op($1, $3, OP_MOD, "%"); }
    | assign_expression '/' assign_expression
        { $$ = binary_divide($1, $3); }
    | cast_prefix assign_expression %prec L_NOT
        { $$ = make_cast($1, $2); }
    | L_INC lvalue %prec L_NOT
        { $$ = make_inc_dec(OP_PRE_INC, $2); }
    | L_DEC lvalue %prec L_NOT
        { $$ = make_inc_dec(OP_PRE_DEC, $2); }
    | L_NOT assign_expression
        { $$ = make_not($2); }
    | '~' assign_expression
        { $$ = make_compl($2); }
    | '-' assign_expression %prec L_NOT
        { $$ = make_negate($2); }
    | lvalue L_INC
        { $$ = make_inc_dec(OP_POST_INC, $1); }
    | lvalue L_DEC
        { $$ = make_inc_dec(OP_POST_DEC, $1); }
    | primary
    | sscanf_expression
    | parse_command_expression
    | timed_expression
    | number_literal
    | real_literal
    ;

real_literal
    : L_REAL
        { $$ = make_real_node($1); }
    ;

number_literal
    : L_NUMBER
        { $$ = make_number_node($1); }
    ;

lvalue
    : primary
        { $$ = make_lvalue($1); }
    ;

/* Primary expressions */

primary
    : call
    | L_DEFINED_NAME
        { $$ = make_variable_read($1, $1->name); }
    | L_IDENTIFIER
        { $$ = make_variable_read(nullptr, $1); }
    | L_PARAMETER
        {
            tree_node* n = new_node();
            n->kind = NODE_PARAMETER;
            n->v.number = $1;
            n->type = TYPE_ANY;
            $$ = n;
        }
    | '$' '('
        {
            // The captured expression is read in the enclosing function.
            function_context_t* fc = current_function_context;
            $<ptr>$ = fc;
            suspend_function_context();
        }
      expression ')'
        {
            function_context_t* fc = static_cast<function_context_t*>($<ptr>3);
            resume_function_context();
            if (fc && fc->num_parameters != FUNCTION_CONTEXT_ANONYMOUS) {
                if (!fc->values_list)
                    fc->values_list = new_expr_list();
                expr_list_append(fc->values_list, $4, false);
                $$ = make_opcode_1_node(OP_LOCAL, fc->values_list->v.number - 1, $4->type);
            } else {
                $$ = mixed_zero();
            }
        }
    | primary L_ARROW any_name
        { $$ = make_member_access($1, $3); }
    | primary '[' expression L_RANGE expression ']'
        { $$ = make_range_node(OP_NN_RANGE, $1, $3, $5); }
    | primary '[' '<' expression L_RANGE expression ']'
        { $$ = make_range_node(OP_RN_RANGE, $1, $4, $6); }
    | primary '[' '<' expression L_RANGE '<' expression ']'
        { $$ = make_range_node(OP_RR_RANGE, $1, $4, $7); }
    | primary '[' expression L_RANGE '<' expression ']'
        { $$ = make_range_node(OP_NR_RANGE, $1, $3, $6); }
    | primary '[' expression L_RANGE ']'
        { $$ = make_range_node(OP_NE_RANGE, $1, $3, nullptr); }
    | primary '[' '<' expression L_RANGE ']'
        { $$ = make_range_node(OP_RE_RANGE, $1, $4, nullptr); }
    | primary '[' '<' expression ']'
        { $$ = make_index($1, $4, true); }
    | primary '[' expression ']'
        { $$ = make_index($1, $3, false); }
    | string_value
    | '(' expression ')'
        { $$ = $2; }
    | catch_expression
    | L_BASIC_TYPE
        {
            if ($1 != TYPE_FUNCTION)
                yyerror("Reserved type name unexpected.");
            anon_stack.push_back({context, exact_types, current_type});
            deactivate_current_locals();
            push_function_context();
            if (current_function_context)
                current_function_context->num_parameters = FUNCTION_CONTEXT_ANONYMOUS;
            context = 0;
            exact_types = TYPE_ANY;
        }
      '(' parameter_list_opt ')' block
        {
            if ($4 & ELLIPSIS_FLAG)
                yyerror("Anonymous varargs functions aren't implemented");
            int nparams = $4 & 0xffff;
            tree_node* n = new_node();
            n->kind = NODE_ANON_FUNCTION;
            bool uses = object_use_marked(current_function_context);
            n->v.number = nparams | (uses ? ANON_USES_OBJECT : 0);
            n->l.number = max_num_locals - nparams;
            n->r.expr = append_return($6.node);
            n->type = TYPE_FUNCTION;
            pop_function_context();
            reactivate_current_locals();
            if (!anon_stack.empty()) {
                anon_saved s = anon_stack.back();
                anon_stack.pop_back();
                context = s.context;
                exact_types = s.exact_types;
                current_type = s.current_type;
            }
            if (uses)
                note_object_use();
            $$ = n;
        }
    | function_open_head ':' ')'
        {
            int v = $1 & ~FOH_PUSHED;
            if ($1 & FOH_PUSHED) {
                object_use_marked(current_function_context);   // forget its mark
                pop_function_context();
            }
            $$ = v ? make_function_pointer(v, nullptr) : mixed_zero();
        }
    | function_open_head ',' argument_list ':' ')'
        {
            int v = $1 & ~FOH_PUSHED;
            if ($1 & FOH_PUSHED) {
                object_use_marked(current_function_context);   // forget its mark
                pop_function_context();
            }
            $$ = v ? make_function_pointer(v, $3) : mixed_zero();
        }
    | L_FUNCTION_OPEN expression ':' ')'
        {
            $$ = make_functional($2);
            pop_function_context();
        }
    | L_MAPPING_OPEN pair_list_opt ']' ')'
        {
            tree_node* n = new_node();
            n->kind = NODE_AGGREGATE;
            n->v.number = OP_AGGREGATE_ASSOC;
            n->l.number = $2->v.number;
            n->r.expr = $2;
            n->type = TYPE_MAPPING;
            $$ = n;
        }
    | L_ARRAY_OPEN argument_list_opt '}' ')'
        {
            tree_node* n = new_node();
            n->kind = NODE_AGGREGATE;
            n->v.number = OP_AGGREGATE;
            n->l.number = $2->v.number;
            n->r.expr = $2;
            n->type = TYPE_MOD_ARRAY | TYPE_ANY;
            $$ = n;
        }
    ;

function_open_head
    : L_NEW_FUNCTION_OPEN
    | L_FUNCTION_OPEN efun_name
        { $$ = ($2 >= 0 ? (FPK_EFUN | ($2 << 8)) : 0) | FOH_PUSHED; }
    ;

/* Lists */

argument_list_opt
    : %empty
        { $$ = new_expr_list(); }
    | argument_list
    | argument_list ','
    ;

argument
    : assign_expression
        { $$.node = $1; $$.num = 0; }
    | assign_expression L_DOT_DOT_DOT
        { $$.node = $1; $$.num = 1; }
    ;

argument_list
    : argument
        { $$ = expr_list_append(new_expr_list(), $1.node, $1.num != 0); }
    | argument_list ',' argument
        { $$ = expr_list_append($1, $3.node, $3.num != 0); }
    ;

pair_list_opt
    : %empty
        { $$ = new_expr_list(); }
    | pair_list
    | pair_list ','
    ;

pair_list
    : pair
    | pair_list ',' pair
        { $$ = expr_list_concat($1, $3); }
    ;

pair
    : assign_expression ':' assign_expression
        { $$ = expr_list_append(expr_list_append(new_expr_list(), $1, false), $3, false); }
    ;

/* Calls and names */

call
    : efun_name '('
        { $<number>$ = context; context |= CTX_ARG_LIST; }
      argument_list_opt ')'
        {
            restore_context($<number>3);
            $$ = $1 >= 0 ? validate_efun_call($1, $4) : mixed_zero();
        }
    | L_NEW '('
        { $<number>$ = context; context |= CTX_ARG_LIST; }
      argument_list_opt ')'
        {
            restore_context($<number>3);
            $$ = validate_efun_call(new_efun, $4);
        }
    | L_NEW '(' L_CLASS L_DEFINED_NAME member_initialiser_list ')'
        { $$ = make_new_class($4, $4->name, $5); }
    | L_NEW '(' L_CLASS L_IDENTIFIER member_initialiser_list ')'
        { $$ = make_new_class(nullptr, $4, $5); }
    | L_DEFINED_NAME '('
        { $<number>$ = context; context |= CTX_ARG_LIST; }
      argument_list_opt ')'
        {
            restore_context($<number>3);
            $$ = make_call_by_name($1, $1->name, $4);
        }
    | function_reference '('
        { $<number>$ = context; context |= CTX_ARG_LIST; }
      argument_list_opt ')'
        {
            restore_context($<number>3);
            if ($1[0] == ':') {
                tree_node* n = new_node();
                n->r.expr = $4;
                arrange_call_inherited($1, n);
                note_object_use();
                $$ = n;
            } else {
                $$ = make_call_by_name(nullptr, $1, $4);
            }
        }
    | primary L_ARROW any_name '('
        { $<number>$ = context; context |= CTX_ARG_LIST; }
      argument_list_opt ')'
        {
            restore_context($<number>5);
            $$ = make_call_other($1, $3, $6);
        }
    | '(' '*' expression ')' '('
        { $<number>$ = context; context |= CTX_ARG_LIST; }
      argument_list_opt ')'
        {
            restore_context($<number>6);
            $$ = make_evaluate_call($3, $7);
        }
    ;

efun_name
    : L_EFUN L_COLON_COLON any_name
        { $$ = efun_override_row($3); }
    | L_EFUN L_COLON_COLON L_NEW
        { $$ = efun_override_row("new"); }
    ;

function_reference
    : L_IDENTIFIER
    | L_COLON_COLON any_name
        { $$ = encode_name(nullptr, $2); }
    | L_BASIC_TYPE L_COLON_COLON any_name
        {
            std::string t = get_type_name($1);
            t.pop_back();
            $$ = encode_name(t.c_str(), $3);
        }
    | any_name L_COLON_COLON any_name
        { $$ = encode_name($1, $3); }
    ;

member_initialiser
    : any_name ':' assign_expression
        {
            tree_node* e = new_node_no_line();
            e->kind = NODE_SEQUENCE;
            e->v.expr = $3;
            e->l.text = $1;
            $$ = e;
        }
    ;

member_initialiser_list
    : %empty
        { $$ = new_expr_list(); }
    | member_initialiser_list ',' member_initialiser
        {
            tree_node* list = $1;
            if (list->v.number == 0)
                list->r.expr = $3;
            else
                list->l.expr->r.expr = $3;
            list->l.expr = $3;
            list->v.number++;
            $$ = list;
        }
    ;

/* Special forms */

catch_expression
    : L_CATCH
        { $<number>$ = context; context = CTX_CATCH; }
      guarded_code
        {
            restore_context($<number>2);
            tree_node* n = new_node();
            n->kind = NODE_CATCH;
            n->r.expr = $3;
            n->type = TYPE_ANY;
            $$ = n;
        }
    ;

guarded_code
    : block
        { $$ = $1.node; }
    | '(' expression ')'
        { $$ = guarded_pop_value($2); }
    ;

timed_expression
    : L_TIME_EXPRESSION
        { $<number>$ = context; context = CTX_CATCH; }
      guarded_code
        {
            restore_context($<number>2);
            tree_node* n = new_node();
            n->kind = NODE_TIME_EXPRESSION;
            n->r.expr = $3;
            n->type = TYPE_ANY;
            $$ = n;
        }
    ;

sscanf_expression
    : L_SSCANF '(' assign_expression ',' assign_expression lvalue_list_opt ')'
        { $$ = make_sscanf($3, $5, $6); }
    ;

parse_command_expression
    : L_PARSE_COMMAND '(' assign_expression ',' assign_expression ',' assign_expression lvalue_list_opt ')'
        { $$ = make_parse_command($3, $5, $7, $8); }
    ;

lvalue_list_opt
    : %empty
        { $$ = new_expr_list(); }
    | ',' lvalue lvalue_list_opt
        { $$ = expr_list_append($3, $2, false); }
    ;

/* Strings */

string_value
    : string_literal_sequence
        { $$ = make_string_node($1); }
    ;

constant_string
    : string_literal_sequence
    | '(' constant_string ')'
        { $$ = $2; }
    | constant_string '+' constant_string
        { $$ = scratch_join($1, $3); }
    ;

string_literal_sequence
    : L_STRING
    | string_literal_sequence L_STRING
        { $$ = scratch_join($1, $2); }
    ;

%%

void reset_grammar_state() {
    anon_stack.clear();
    missing_type_reported = false;
}

namespace {

tree_node* mixed_zero() {
    tree_node* n = make_number_node(0);
    n->type = TYPE_ANY;
    return n;
}

void restore_context(int saved) {
    context = saved;
}

// Completes the modifiers of a declaration: the file's global modifiers
// are added, and default visibility when no visibility was given.
int parse_modifiers(int mods) {
    mods |= global_modifiers;
    if (!(mods & DECL_ACCESS))
        mods |= DECL_VISIBLE;
    return mods;
}

// A new top-level function starts with no locals in scope, even when an
// earlier construct was abandoned half-way by error recovery.
void reset_function_scope() {
    while (!anon_stack.empty()) {
        reactivate_current_locals();
        anon_stack.pop_back();
    }
    free_all_local_names(false);
    drop_function_contexts();
    forget_pending_writes();
    context = 0;
}

bool is_local_name(const char* name) {
    ident_entry* ihe = lookup_ident(name);
    return ihe && ihe->local >= 0;
}

// Declares a local of a block, a for initialiser or a foreach; returns its
// slot or -1.
int declare_local(const char* name, int type) {
    if (is_local_name(name)) {
        yyerrorf("Illegal to redeclare local name '%s'", name);
        return -1;
    }
    if (max_num_locals >= MAX_LOCAL_VARIABLES) {
        yyerror("Too many local variables");
        return -1;
    }
    return add_local_name(name, type);
}

void declare_parameter(const char* name, int type) {
    if (is_local_name(name)) {
        yyerrorf("Illegal to redeclare local name '%s'", name);
        add_local_slot(type);
        return;
    }
    add_local_name(name, type);
}

void declare_member(const char* name, int type) {
    if (is_local_name(name)) {
        yyerrorf("Illegal to redeclare local name '%s'", name);
        return;
    }
    add_local_name(name, type);
}

void define_global(const char* name, int star, tree_node* init, int op) {
    int mods = (current_type >> 16) & 0xffff;
    int type = (current_type & 0xffff) | star;
    if (!(current_type & 0xffff) && (pragmas & PRAGMA_STRICT_TYPES) && !missing_type_reported) {
        yyerror("Missing type for global variable declaration");
        missing_type_reported = true;
    }
    if (mods & FUNC_VARARGS) {
        yyerror("Illegal to declare varargs variable.");
        mods &= ~FUNC_VARARGS;
    }
    mods = parse_modifiers(mods);
    if (type == TYPE_VOID)
        yyerror("Illegal to declare global variable of type void.");
    int n = define_new_variable(name, (uint16_t)((mods & DECL_MODS) | (type & 0xff)));
    if (!init)
        return;
    if (op != OP_ASSIGN)
        yyerror("Only '=' is legal in initializers.");
    if (current_type & 0xffff) {
        if (!compatible_types(type, init->type)) {
            std::string tail = std::string(" when initializing ") + name;
            error_with_types("Type mismatch ", type, init->type, tail.c_str());
        }
        init = do_promotions(init, type);
    }
    tree_node* lv = make_opcode_1_node(OP_GLOBAL_LVALUE, n, type & 0xff);
    tree_node* assign = make_binary_node(OP_VOID_ASSIGN, init, lv, type & 0xff);
    comp_trees[TREE_INIT] = make_sequence_node(comp_trees[TREE_INIT], assign);
}

void end_function(const char* name, int flags, int type, int nargs, parse_decl body) {
    if (body.num == 1) {
        tree_node* code = append_return(body.node);
        int f = define_new_function(name, nargs, max_num_locals - nargs, flags, type);
        if (f >= 0) {
            tree_node* fn = new_node();
            fn->kind = NODE_FUNCTION;
            fn->v.number = f;
            fn->l.number = max_num_locals;
            fn->r.expr = code;
            comp_trees[TREE_MAIN] = make_sequence_node(comp_trees[TREE_MAIN], fn);
        }
        free_all_local_names(true);
    } else {
        free_all_local_names(false);
    }
    exact_types = 0;
    context = 0;
}

// Starts a class definition: returns the class index, with NEW_CLASS set
// when the name had no class yet, or -1 when no class can be made.
constexpr int NEW_CLASS = 0x10000;

int begin_class(const char* name) {
    ident_entry* ihe = find_or_add_ident(name, FOA_GLOBAL_SCOPE | FOA_NEEDS_MALLOC);
    free_all_local_names(false);
    if (ihe->class_index >= 0)
        return ihe->class_index;
    int which = num_compiled_classes();
    if (which > 63) {
        yyerrorf("Too many classes, max is %d.\n", 64);
        return -1;
    }
    ihe->class_index = (int16_t)which;
    ihe->meanings++;
    return which | NEW_CLASS;
}

void end_class(const char* name, int which) {
    int n = current_number_of_locals;
    if (which >= 0 && (which & NEW_CLASS)) {
        class_def cd{};
        cd.name = (uint16_t)store_prog_string(name);
        cd.size = (uint16_t)n;
        cd.index = (uint16_t)area_count<class_member>(A_CLASS_MEMBER);
        add_to_mem_block(A_CLASS_DEF, &cd, sizeof cd);
        for (int i = 0; i < n; i++) {
            class_member cm{};
            cm.name = (uint16_t)store_prog_string(local_ident(i)->name);
            cm.type = (uint16_t)(type_of_locals[i] & ~(LOCAL_MOD_REF | LOCAL_MOD_UNUSED));
            add_to_mem_block(A_CLASS_MEMBER, &cm, sizeof cm);
        }
    } else if (which >= 0) {
        class_def* cd = area_items<class_def>(A_CLASS_DEF) + which;
        bool same = cd->size == n;
        for (int i = 0; same && i < n; i++) {
            class_member* cm = area_items<class_member>(A_CLASS_MEMBER) + cd->index + i;
            int t = type_of_locals[i] & ~(LOCAL_MOD_REF | LOCAL_MOD_UNUSED);
            if (prog_string(cm->name) != findstring(local_ident(i)->name) || cm->type != t)
                same = false;
        }
        if (!same)
            yyerrorf("Illegal to redefine class %s", name);
    }
    free_all_local_names(false);
}

tree_node* make_case_label(tree_node* lo, tree_node* hi, int form) {
    bool strings = lo->kind == NODE_STRING || (hi && hi->kind == NODE_STRING);
    tree_node* label;
    if (form == CASE_SINGLE) {
        label = new_node();
        if (lo->kind == NODE_STRING) {
            if (context & CTX_NUMBERS)
                yyerror("Mixed case label list not allowed");
            context |= CTX_STRINGS;
            label->kind = NODE_CASE_STRING;
            label->r.number = lo->v.number;
        } else {
            if (lo->v.number != 0) {
                if (context & CTX_STRINGS)
                    yyerror("Mixed case label list not allowed");
                context |= CTX_NUMBERS;
            } else {
                context |= CTX_NULL_CASE;
            }
            label->kind = NODE_CASE_NUMBER;
            label->r.number = lo->v.number;
            label->v.expr = nullptr;
        }
    } else {
        if (strings) {
            yyerror("String case labels not allowed as range bounds");
            return nullptr;
        }
        int32_t a, b;
        switch (form) {
        case CASE_RANGE: a = lo->v.number; b = hi->v.number; break;
        case CASE_TO: a = lo->v.number; b = INT32_MAX; break;
        default: a = INT32_MIN; b = lo->v.number; break;
        }
        if (b < a)
            return nullptr;
        if (context & CTX_STRINGS)
            yyerror("Mixed case label list not allowed");
        context |= CTX_RANGES | CTX_NUMBERS;
        label = new_node();
        label->kind = NODE_CASE_NUMBER;
        label->r.number = a;
        tree_node* end = new_node();
        end->kind = NODE_CASE_NUMBER;
        end->r.number = b;
        label->v.expr = end;
    }
    add_to_mem_block(A_CASES, &label, sizeof label);
    return label;
}

tree_node* make_default_label() {
    if (context & CTX_DEFAULT)
        yyerror("Duplicate default");
    context |= CTX_DEFAULT;
    tree_node* label = new_node();
    label->kind = NODE_DEFAULT;
    add_to_mem_block(A_CASES, &label, sizeof label);
    return label;
}

tree_node* make_jump(bool is_break) {
    tree_node* n = new_node();
    n->kind = NODE_JUMP;
    if (is_break) {
        if (context & CTX_SWITCH) {
            n->v.number = JUMP_SWITCH_BREAK;
        } else if (context & CTX_LOOP) {
            n->v.number = JUMP_BREAK;
            if (context & CTX_FOREACH)
                return make_sequence_node(make_opcode_node(OP_EXIT_FOREACH, 0), n);
        } else if (context & CTX_CATCH) {
            yyerror("Cannot break out of catch { } or time_expression { }");
        } else {
            yyerror("break statement outside loop");
        }
    } else {
        if (context & CTX_LOOP) {
            n->v.number = JUMP_CONTINUE;
        } else if (context & CTX_CATCH) {
            yyerror("Cannot continue out of catch { } or time_expression { }");
        } else {
            yyerror("continue statement outside loop");
        }
    }
    return n;
}

tree_node* make_foreach_variable(ident_entry* ihe, const char* name, int slot) {
    if (slot >= 0)
        return make_opcode_1_node(OP_LOCAL_LVALUE, slot, type_of_locals[slot] & 0xff);
    if (!name)   // a typed local that could not be declared (already reported)
        return make_opcode_1_node(OP_LOCAL_LVALUE, 0, TYPE_ANY);
    if (name && !ihe)
        ihe = lookup_ident(name);
    if (ihe && ihe->local >= 0)
        return make_opcode_1_node(OP_LOCAL_LVALUE, ihe->local, type_of_locals[ihe->local] & 0xff);
    if (ihe && ihe->global >= 0)
        return make_opcode_1_node(OP_GLOBAL_LVALUE, ihe->global, variable_def_at(ihe->global)->type & 0xff);
    yyerrorf("'%s' is not a local or a global variable.", name ? name : "");
    return make_opcode_1_node(OP_LOCAL_LVALUE, 0, TYPE_ANY);
}

tree_node* make_loop(int type, tree_node* body, tree_node* step, tree_node* cond) {
    tree_node* n = new_node();
    n->kind = NODE_LOOP;
    n->type = (uint8_t)type;
    n->v.expr = body;
    n->l.expr = step;
    n->r.expr = cond ? optimize_loop_test(cond) : nullptr;
    return n;
}

int efun_override_row(const char* name) {
    int row = std::strcmp(name, "new") == 0 ? new_efun : lookup_efun_row(name);
    if (row < 0) {
        yyerrorf("Unknown efun: %s", name);
        return -1;
    }
    std::string file = "/";
    if (current_file) {
        file += current_file;
        if (file.size() >= 2)
            file.resize(file.size() - 2);
    }
    std::string main_file = "/";
    main_file += main_file_name() ? main_file_name() : "";
    if (!compiler_world.valid_override(file.c_str(), name, main_file.c_str())) {
        yyerror("Invalid simulated efunction override");
        return -1;
    }
    return row;
}

// ":prefix::name", or "::name" without a prefix.
char* encode_name(const char* prefix, const char* name) {
    std::string s = prefix ? std::string(":") + prefix : std::string();
    s += "::";
    s += name;
    return scratch_copy(s.c_str());
}

}  // namespace
