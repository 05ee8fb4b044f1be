// compiler/trees.h - the syntax tree the parser builds and the code
// generator consumes.
//
// Nodes come from blocks of 256 and are never freed one by one: free_tree()
// hands every block of the compilation to a free list once code has been
// generated (the nodes stay readable), release_tree() frees the blocks at
// the end of the compilation.  Operands v, l and r each hold a number, a
// real or a node; which one is fixed by the node kind (see the table below).
#pragma once

#include <cstdint>

struct tree_node;

union tree_operand {
    int32_t number;     // opcode, number, string index, count, code position
    float real;         // real constant (single precision)
    tree_node* expr;    // sub-node, or nullptr for none
    char* text;         // scratch text, used by the parser only
};

struct tree_node {
    uint16_t kind;      // NODE_... below
    uint16_t line;      // absolute line at which it was made; 0 = none
    uint8_t type;       // compile-time type (low byte of a type word) or a count/flag
    tree_operand v;
    tree_operand l;
    tree_operand r;
};

// Node kinds and their operands.
enum node_kind : uint16_t {
    NODE_RETURN = 0,            // r: value or none
    NODE_SEQUENCE = 1,          // l then r (either may be none)
    NODE_OPCODE = 2,            // v: opcode without operand
    NODE_OPCODE_BYTE = 3,       // v: opcode, l: one-byte operand
    NODE_LOOP_TEST = 4,         // v: loop_cond_local/loop_cond_number, l: local, r: local or number
    NODE_UNARY = 5,             // v: opcode, r: operand
    NODE_UNARY_BYTE = 6,        // v: opcode, l: byte operand, r: operand
    NODE_BINARY = 7,            // v: opcode, l, r: operands
    NODE_BINARY_COUNT = 8,      // as binary; type holds a count (lvalues of sscanf)
    NODE_TERNARY = 9,           // l: first operand, r: binary node with the rest and the opcode
    NODE_TERNARY_COUNT = 10,    // l: first operand, r: binary-with-count node
    NODE_JUMP = 11,             // v: JUMP_BREAK, JUMP_CONTINUE or JUMP_SWITCH_BREAK
    NODE_LOOP = 12,             // type: LOOP_DO/LOOP_WHILE/LOOP_FOREACH, v: body, l: step, r: condition
    NODE_AGGREGATE = 13,        // v: opcode, l: element count, r: element list
    NODE_CALL = 14,             // v: call or simul_efun, l: function_def number or simul index, r: args
    NODE_INHERITED_CALL = 15,   // v: call_inherited, l: index + inherit * 65536, r: args
    NODE_AND_OR = 16,           // v: && or || opcode, l, r
    NODE_FOREACH_HEADER = 17,   // v: collection, l: first variable (lvalue), r: second or none
    NODE_LVALUE_LIST = 18,      // l: producer (sscanf, parse_command), r: lvalue list
    NODE_SWITCH_RANGES = 19,    // v: case list, l: value, r: body
    NODE_SWITCH_STRINGS = 20,
    NODE_SWITCH_DIRECT = 21,
    NODE_SWITCH_NUMBERS = 22,
    NODE_CASE_NUMBER = 23,      // r: value, v: range end (a case-number node) or none / code position
    NODE_CASE_STRING = 24,      // r: string index
    NODE_DEFAULT = 25,          // records its code position in v
    NODE_IF = 26,               // v: condition, l: then, r: else or none
    NODE_AND_OR_CHAIN = 27,     // and/or chain: left side is an and/or of the same operator
    NODE_PARAMETER = 28,        // v: parameter number ($N - 1)
    NODE_PARAMETER_LVALUE = 29, // v: parameter number
    NODE_EFUN_CALL = 30,        // v: efun code (| EFUN_PUSHES_ZERO), l: arg count, r: args
    NODE_ANON_FUNCTION = 31,    // v: params (| ANON_USES_OBJECT), l: further locals, r: body
    NODE_REAL = 32,             // v.real
    NODE_NUMBER = 33,           // v.number
    NODE_STRING = 34,           // v: string index
    NODE_FUNCTION_POINTER = 35, // v: kind | index << 8, l: body, r: bound values
    NODE_CATCH = 36,            // r: guarded code
    NODE_TIME_EXPRESSION = 37,  // r: guarded code
    NODE_FUNCTION = 38,         // v: function_def number, l: local slots, r: body
};
constexpr int NODE_LAST_KIND = NODE_FUNCTION;

// NODE_JUMP kinds.
constexpr int JUMP_BREAK = 0;
constexpr int JUMP_CONTINUE = 1;
constexpr int JUMP_SWITCH_BREAK = 2;

// NODE_LOOP types.
constexpr uint8_t LOOP_DO = 0;
constexpr uint8_t LOOP_WHILE = 1;      // while and for: test at the bottom, entered by a jump
constexpr uint8_t LOOP_FOREACH = 2;

// NODE_EFUN: the efun returns nothing, a 0 is pushed after it.
constexpr int32_t EFUN_PUSHES_ZERO = 0x400;
// NODE_ANON_FUNC: the body refers to the object's globals or functions.
constexpr int32_t ANON_USES_OBJECT = 0x10000;

// Expression lists (arguments, array and mapping literals, bound values):
// a header node whose v.number is the number of values, l the last element
// and r the first; each element has v = the expression, r = the next
// element, type = 1 when written with "..." (spread).  An empty list's l
// points to the header itself.
constexpr uint8_t LIST_ELEMENT_SPREAD = 1;

// A node stamped with the current absolute line.
tree_node* new_node();
// A node with line 0.
tree_node* new_node_no_line();
// The current absolute line for new nodes (line base of the open include
// plus the line inside it); the lexer keeps the counters.
int current_absolute_line();

// Hands every block of the compilation to the free list: called after code
// generation.  The nodes stay readable until release_tree().
void free_tree();
// Frees all node blocks; called at the end of each compilation.
void release_tree();

// Convenience builders.
tree_node* make_number_node(int32_t n);        // typed int, or mixed for 0
tree_node* make_real_node(float f);            // typed float
tree_node* make_opcode_node(int op, int type);
tree_node* make_opcode_1_node(int op, int byte, int type);
tree_node* make_unary_node(int op, tree_node* operand, int type);
tree_node* make_binary_node(int op, tree_node* l, tree_node* r, int type);
tree_node* make_sequence_node(tree_node* first, tree_node* second);

// Expression lists.
tree_node* new_expr_list();                                    // empty list
tree_node* expr_list_append(tree_node* list, tree_node* expr, bool spread);
// Appends the elements of list b to list a (b's header is dropped).
tree_node* expr_list_concat(tree_node* a, tree_node* b);
int expr_list_count(const tree_node* list);
bool expr_list_has_spread(const tree_node* list);
