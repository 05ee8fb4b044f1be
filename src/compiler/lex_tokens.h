// compiler/lex_tokens.h - the terminals the lexer hands to the parser.
//
// The parser's generated header declares the token numbers and the value
// type `YYSTYPE`; while the grammar is not in the tree this header stands
// in for it with the same names, so the lexer builds on its own.
#pragma once

#if __has_include("grammar.tab.h")
#include "grammar.tab.h"
#else

struct ident_entry;

enum yytokentype {
    L_STRING = 258,       // string constant: yylval.string (scratch text)
    L_NUMBER,             // yylval.number
    L_REAL,               // yylval.real
    L_BASIC_TYPE,         // yylval.number: type code
    L_TYPE_MODIFIER,      // yylval.number: modifier bits
    L_DEFINED_NAME,       // yylval.ihe
    L_IDENTIFIER,         // yylval.string (scratch text)
    L_EFUN,
    L_BREAK,
    L_CASE,
    L_CATCH,
    L_CLASS,
    L_CONTINUE,
    L_DEFAULT,
    L_DO,
    L_ELSE,
    L_FOR,
    L_FOREACH,
    L_IF,
    L_IN,
    L_INHERIT,
    L_NEW,
    L_PARSE_COMMAND,
    L_RETURN,
    L_SSCANF,
    L_SWITCH,
    L_TIME_EXPRESSION,
    L_WHILE,
    L_INC,
    L_DEC,
    L_ASSIGN,             // yylval.number: opcode of the assignment
    L_LAND,
    L_LOR,
    L_LSH,
    L_RSH,
    L_ORDER,              // yylval.number: opcode <=, >= or >
    L_NOT,
    L_NE,
    L_EQ,
    L_RANGE,
    L_DOT_DOT_DOT,
    L_ARROW,
    L_COLON_COLON,
    L_ARRAY_OPEN,
    L_MAPPING_OPEN,
    L_FUNCTION_OPEN,
    L_NEW_FUNCTION_OPEN,  // yylval.number: index * 256 + kind
    L_PARAMETER,          // yylval.number: $N minus one
};

union YYSTYPE {
    int number;
    float real;
    char* string;
    ident_entry* ihe;
};

extern YYSTYPE yylval;

#endif
