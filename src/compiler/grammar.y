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
/* The value stack holds plain data, so it may grow by copying. */
#define YYSTYPE_IS_TRIVIAL 1
#define YYINITDEPTH 200
#define YYMAXDEPTH 600
}

%{
#include "compiler/trees.h"
#include "compiler/compiler.h"
%}

%union {
    int32_t number;          /* type word, count, opcode, modifiers | type */
    float real;
    char* string;            /* scratch string */
    ident_entry* ihe;
    tree_node* node;
    parse_decl decl;         /* statement: tree + locals declared */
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

%%

source_file
    : top_level_list
    ;

top_level_list
    : top_level_list top_level_item optional_semicolon
    | %empty
    ;

optional_semicolon
    : %empty
    | ';'
    ;

top_level_item
    : declaration_head optional_star any_name {} '(' parameter_list_opt ')' {} function_body
    | declaration_head global_declarator_list ';'
    | inherit_statement
    | class_definition
    | default_modifiers
    ;

default_modifiers
    : modifier_list ':'
    ;

inherit_statement
    : modifier_list L_INHERIT constant_string ';'
    ;

function_body
    : block
    | ';'
    | error
    ;

any_name
    : L_DEFINED_NAME
    | L_IDENTIFIER
    ;

/* Modifiers and types */

modifier_list
    : %empty
    | L_TYPE_MODIFIER modifier_list
    ;

declaration_head
    : modifier_list optional_type
    ;

optional_type
    : type_specifier
    | %empty
    ;

optional_star
    : %empty
    | '*'
    ;

single_type
    : L_BASIC_TYPE
    | L_CLASS L_DEFINED_NAME
    | L_CLASS L_IDENTIFIER
    ;

type_specifier
    : single_type
    ;

parameter_type
    : type_specifier
    ;

cast_prefix
    : '(' type_specifier optional_star ')'
    ;

/* Classes */

class_definition
    : modifier_list L_CLASS any_name '{' {} member_declarations '}'
    ;

member_declarations
    : %empty
    | member_declarations type_specifier {} member_declarator_list ';'
    ;

member_declarator
    : optional_star any_name
    ;

member_declarator_list
    : member_declarator
    | member_declarator ',' member_declarator_list
    ;

/* Parameters */

parameter_list_opt
    : %empty
    | parameter_list
    | parameter_list L_DOT_DOT_DOT
    ;

parameter_list
    : parameter
    | parameter_list ',' parameter
    ;

parameter
    : parameter_type optional_star
    | parameter_type optional_star local_name
    | local_name
    ;

/* Global variables */

global_declarator_list
    : global_declarator
    | global_declarator ',' global_declarator_list
    ;

global_declarator
    : optional_star any_name
    | optional_star any_name L_ASSIGN assign_expression
    ;

/* Blocks and local variables */

block
    : '{' local_declaration_list statement_list '}'
    ;

local_declaration_list
    : %empty
    | local_declaration_list type_specifier {} local_declarator_list ';'
    ;

local_declarator_list
    : local_declarator
    | local_declarator ',' local_declarator_list
    ;

local_declarator
    : optional_star local_name
    | optional_star local_name L_ASSIGN assign_expression
    ;

typed_local
    : parameter_type optional_star local_name
    ;

typed_local_with_init
    : typed_local L_ASSIGN assign_expression
    ;

local_name
    : L_IDENTIFIER
    | L_DEFINED_NAME
    ;

/* Statements */

statement_list
    : %empty
    | statement statement_list
    | error ';'
    ;

statement
    : expression ';'
    | if_statement
    | while_statement
    | do_statement
    | switch_statement
    | return_statement
    | scoped_statement
    | ';'
    | L_BREAK ';'
    | L_CONTINUE ';'
    ;

scoped_statement
    : block
    | for_statement
    | foreach_statement
    ;

if_statement
    : L_IF '(' expression ')' statement else_part
    ;

else_part
    : %empty %prec L_LOWER_THAN_ELSE
    | L_ELSE statement
    ;

while_statement
    : L_WHILE '(' expression ')' {} statement
    ;

do_statement
    : L_DO {} statement L_WHILE '(' expression ')' ';'
    ;

for_statement
    : L_FOR '(' for_initialiser ';' optional_expression ';' optional_expression ')' {} statement
    ;

for_initialiser
    : optional_expression
    | typed_local_with_init
    ;

optional_expression
    : %empty
    | expression
    ;

foreach_statement
    : L_FOREACH '(' foreach_variables L_IN assign_expression ')' {} statement
    ;

foreach_variables
    : foreach_variable
    | foreach_variable ',' foreach_variable
    ;

foreach_variable
    : L_DEFINED_NAME
    | typed_local
    | L_IDENTIFIER
    ;

return_statement
    : L_RETURN ';'
    | L_RETURN expression ';'
    ;

/* Switch */

switch_statement
    : L_SWITCH '(' expression ')' {} '{' local_declaration_list case_label switch_body '}'
    ;

switch_body
    : case_label switch_body
    | statement switch_body
    | %empty
    ;

case_label
    : L_CASE case_value ':'
    | L_CASE case_value L_RANGE case_value ':'
    | L_CASE case_value L_RANGE ':'
    | L_CASE L_RANGE case_value ':'
    | L_DEFAULT ':'
    ;

case_value
    : constant_expression
    | constant_string
    ;

constant_expression
    : constant_expression '|' constant_expression
    | constant_expression '^' constant_expression
    | constant_expression '&' constant_expression
    | constant_expression L_EQ constant_expression
    | constant_expression L_NE constant_expression
    | constant_expression L_ORDER constant_expression
    | constant_expression '<' constant_expression
    | constant_expression L_LSH constant_expression
    | constant_expression L_RSH constant_expression
    | constant_expression '+' constant_expression
    | constant_expression '-' constant_expression
    | constant_expression '*' constant_expression
    | constant_expression '%' constant_expression
    | constant_expression '/' constant_expression
    | '(' constant_expression ')'
    | L_NUMBER
    | '-' L_NUMBER
    | L_NOT L_NUMBER
    | '~' L_NUMBER
    ;

/* Expressions */

expression
    : assign_expression
    | expression ',' assign_expression
    ;

assign_expression
    : lvalue L_ASSIGN assign_expression
    | error L_ASSIGN assign_expression
    | assign_expression '?' assign_expression ':' assign_expression %prec '?'
    | assign_expression L_LOR assign_expression
    | assign_expression L_LAND assign_expression
    | assign_expression '|' assign_expression
    | assign_expression '^' assign_expression
    | assign_expression '&' assign_expression
    | assign_expression L_EQ assign_expression
    | assign_expression L_NE assign_expression
    | assign_expression L_ORDER assign_expression
    | assign_expression '<' assign_expression
    | assign_expression L_LSH assign_expression
    | assign_expression L_RSH assign_expression
    | assign_expression '+' assign_expression
    | assign_expression '-' assign_expression
    | assign_expression '*' assign_expression
    | assign_expression '%' assign_expression
    | assign_expression '/' assign_expression
    | cast_prefix assign_expression %prec L_NOT
    | L_INC lvalue %prec L_NOT
    | L_DEC lvalue %prec L_NOT
    | L_NOT assign_expression
    | '~' assign_expression
    | '-' assign_expression %prec L_NOT
    | lvalue L_INC
    | lvalue L_DEC
    | primary
    | sscanf_expression
    | parse_command_expression
    | timed_expression
    | number_literal
    | real_literal
    ;

real_literal
    : L_REAL
    ;

number_literal
    : L_NUMBER
    ;

lvalue
    : primary
    ;

/* Primary expressions */

primary
    : call
    | L_DEFINED_NAME
    | L_IDENTIFIER
    | L_PARAMETER
    | '$' '(' {} expression ')'
    | primary L_ARROW any_name
    | primary '[' expression L_RANGE expression ']'
    | primary '[' '<' expression L_RANGE expression ']'
    | primary '[' '<' expression L_RANGE '<' expression ']'
    | primary '[' expression L_RANGE '<' expression ']'
    | primary '[' expression L_RANGE ']'
    | primary '[' '<' expression L_RANGE ']'
    | primary '[' '<' expression ']'
    | primary '[' expression ']'
    | string_value
    | '(' expression ')'
    | catch_expression
    | L_BASIC_TYPE {} '(' parameter_list_opt ')' block
    | function_open_head ':' ')'
    | function_open_head ',' argument_list ':' ')'
    | L_FUNCTION_OPEN expression ':' ')'
    | L_MAPPING_OPEN pair_list_opt ']' ')'
    | L_ARRAY_OPEN argument_list_opt '}' ')'
    ;

function_open_head
    : L_NEW_FUNCTION_OPEN
    | L_FUNCTION_OPEN efun_name
    ;

/* Lists */

argument_list_opt
    : %empty
    | argument_list
    | argument_list ','
    ;

argument
    : assign_expression
    | assign_expression L_DOT_DOT_DOT
    ;

argument_list
    : argument
    | argument_list ',' argument
    ;

pair_list_opt
    : %empty
    | pair_list
    | pair_list ','
    ;

pair_list
    : pair
    | pair_list ',' pair
    ;

pair
    : assign_expression ':' assign_expression
    ;

/* Calls and names */

call
    : efun_name '(' {} argument_list_opt ')'
    | L_NEW '(' {} argument_list_opt ')'
    | L_NEW '(' L_CLASS L_DEFINED_NAME member_initialiser_list ')'
    | L_NEW '(' L_CLASS L_IDENTIFIER member_initialiser_list ')'
    | L_DEFINED_NAME '(' {} argument_list_opt ')'
    | function_reference '(' {} argument_list_opt ')'
    | primary L_ARROW any_name '(' {} argument_list_opt ')'
    | '(' '*' expression ')' '(' {} argument_list_opt ')'
    ;

efun_name
    : L_EFUN L_COLON_COLON any_name
    | L_EFUN L_COLON_COLON L_NEW
    ;

function_reference
    : L_IDENTIFIER
    | L_COLON_COLON any_name
    | L_BASIC_TYPE L_COLON_COLON any_name
    | any_name L_COLON_COLON any_name
    ;

member_initialiser
    : any_name ':' assign_expression
    ;

member_initialiser_list
    : %empty
    | member_initialiser_list ',' member_initialiser
    ;

/* Special forms */

catch_expression
    : L_CATCH {} guarded_code
    ;

guarded_code
    : block
    | '(' expression ')'
    ;

timed_expression
    : L_TIME_EXPRESSION {} guarded_code
    ;

sscanf_expression
    : L_SSCANF '(' assign_expression ',' assign_expression lvalue_list_opt ')'
    ;

parse_command_expression
    : L_PARSE_COMMAND '(' assign_expression ',' assign_expression ',' assign_expression lvalue_list_opt ')'
    ;

lvalue_list_opt
    : %empty
    | ',' lvalue lvalue_list_opt
    ;

/* Strings */

string_value
    : string_literal_sequence
    ;

constant_string
    : string_literal_sequence
    | '(' constant_string ')'
    | constant_string '+' constant_string
    ;

string_literal_sequence
    : L_STRING
    | string_literal_sequence L_STRING
    ;

%%
