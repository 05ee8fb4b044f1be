// compiler/compiler.cpp - parser state and the tree routines of
// expressions: type rules, constant folding, lvalues, discarding values.
//
// Type checks run only while `exact_types` is set (a function with a
// declared return type).  After an error the expression is replaced by a
// placeholder (the number 0 typed mixed, or the node typed mixed) so that
// one fault does not cascade.  LPC ints are 32-bit and wrap: arithmetic on
// constants is done on unsigned values.
#include "compiler/compiler.h"

#include <cstring>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/ident.h"
#include "compiler/lex.h"
#include "compiler/world_interface.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/efun_table.h"
#include "vm/opcodes.h"
#include "compiler/trees.h"
#include "compiler/scratchpad.h"

namespace {
// Function-pointer contexts whose code uses the object's globals or functions.
std::vector<const function_context_t*> object_users;
}  // namespace

namespace {
// Writing a local is not reading it.  The target of an assignment is first
// read as a primary, which takes the unused mark away; when that read was
// the first one, the target is remembered and the mark comes back once the
// assignment is complete, unless the local was read again meanwhile (as in
// x = x + 1).
const tree_node* last_local_read = nullptr;
// Describes the read held in last_local_read: true when that read found LOCAL_MOD_UNUSED still set
// and removed it. A local already read earlier has no mark to give back.
bool last_read_cleared_mark = false;
// An assignment target whose unused mark may return. The node is matched by address in
// make_assignment, so the lvalue conversion has to keep a plain local's node in place, which
// lvalue_walk does.
struct pending_write {
    const tree_node* node;
    int slot;
    bool read_again;
};
// A list, because assignments nest: in a = b = 1 both targets can be waiting at the same time.
std::vector<pending_write> pending_writes;
}  // namespace

// The remembered nodes are compared by address, so they must not outlive their trees: a later node
// allocated at the same address would be mistaken for the old target.
void forget_pending_writes() {
    pending_writes.clear();
    last_local_read = nullptr;
}

tree_node* comp_trees[2] = {nullptr, nullptr};
void (*grammar_parse_hook)() = nullptr;
int context = 0;
int current_type = 0;
int global_modifiers = 0;
int exact_types = 0;
// make_lvalue tests this to tell a placeholder left by an earlier error from a real constant 0.
// Neither init_compiler_state nor clean_compiler_state resets it.
int num_parse_error = 0;

void init_compiler_state() {
    forget_pending_writes();
    reset_grammar_state();
    context = 0;
    current_type = 0;
    global_modifiers = 0;
    exact_types = 0;
    init_locals();
}

namespace {
// Contexts set aside while a $( ) expression is read in the enclosing code.
std::vector<function_context_t*> suspended_contexts;
}  // namespace

// Makes the enclosing context current while the $( ) expression is read. The context is pushed
// even when it is null, so that each resume finds the entry of its own suspend.
void suspend_function_context() {
    function_context_t* fc = current_function_context;
    suspended_contexts.push_back(fc);
    // An anonymous function's context stays current; for the other contexts the parent takes over,
    // since the $( ) expression belongs to the code around the function pointer.
    if (fc && fc->num_parameters != FUNCTION_CONTEXT_ANONYMOUS)
        current_function_context = fc->parent;
}

// Undoes one suspend_function_context. The suspended context was set aside and not popped, so it
// is simply made current again once the contexts opened above its parent are gone.
void resume_function_context() {
    if (suspended_contexts.empty())
        return;
    function_context_t* s = suspended_contexts.back();
    suspended_contexts.pop_back();
    // Error recovery inside the $( ) expression can leave contexts it
    // opened (an anonymous function cut short): close them first.
    function_context_t* below = s && s->num_parameters != FUNCTION_CONTEXT_ANONYMOUS ? s->parent : s;
    // The null test ends the loop even if the expected context is no longer in the chain. The loop
    // depends on pop_function_context moving current_function_context on.
    while (current_function_context && current_function_context != below)
        pop_function_context();
    current_function_context = s;
}

void drop_function_contexts() {
    // Error recovery can leave "(:" contexts of the lexer open, and
    // $( ) expressions unfinished.
    while (!suspended_contexts.empty()) {
        // Works from the innermost suspension outwards, with the same steps as
        // resume_function_context. Putting each suspended context back makes it reachable again,
        // so that it is popped too and not lost.
        function_context_t* s = suspended_contexts.back();
        suspended_contexts.pop_back();
        function_context_t* below = s && s->num_parameters != FUNCTION_CONTEXT_ANONYMOUS ? s->parent : s;
        while (current_function_context && current_function_context != below)
            pop_function_context();
        current_function_context = s;
    }
    // With nothing suspended any more, the remaining chain is closed down to null.
    while (current_function_context)
        pop_function_context();
    // The list holds bare pointers. Entries kept beyond their contexts could match a new context
    // at the same address and make it look as if it used the object.
    object_users.clear();
}

// Contexts are dropped first, while the locals still exist; clean_up_locals comes after them. The
// pending writes go as well, because they name both tree nodes and local slots.
void clean_compiler_state() {
    drop_function_contexts();
    forget_pending_writes();
    reset_grammar_state();
    clean_up_locals();
    object_users.clear();
    context = 0;
    exact_types = 0;
}

// ---------------------------------------------------------------------
// Small node tests.

namespace {

// For operator nodes v.number holds the opcode, so kind and opcode together identify the
// operation. A null node gives false, which lets callers pass optional children.
bool is_kind_op(const tree_node* n, int kind, int op) {
    return n && n->kind == kind && n->v.number == op;
}

bool is_number(const tree_node* n) { return n && n->kind == NODE_NUMBER; }
bool is_real(const tree_node* n) { return n && n->kind == NODE_REAL; }
bool is_string(const tree_node* n) { return n && n->kind == NODE_STRING; }

// A number or real constant, and its value as a float (folding of mixed
// arithmetic).
static bool is_arith_constant(const tree_node* n) { return is_number(n) || is_real(n); }
// The node must satisfy is_arith_constant; for another kind v.number would not be a numeric value.
// Large ints lose low digits here: 16777217 becomes 16777216.0.
static float constant_as_float(const tree_node* n) { return is_real(n) ? n->v.real : (float)n->v.number; }

// Signed overflow is undefined in C++, hence the detour through uint32_t: 2147483647 + 1 gives
// -2147483648. The subtraction, multiplication and negation below use the same device.
int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
int32_t wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
int32_t wrap_mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
int32_t wrap_neg(int32_t a) { return (int32_t)(0u - (uint32_t)a); }
// INT32_MIN / -1 does not fit in 32 bits and can trap, so division by -1 becomes a wrapping
// negation, which gives INT32_MIN again. Callers must rule out b == 0 first.
int32_t safe_div(int32_t a, int32_t b) { return (b == -1) ? wrap_neg(a) : a / b; }
// The remainder by -1 is 0 for each a; answering directly avoids INT32_MIN % -1, which is
// undefined in C++. Zero must be excluded by the caller, as for safe_div.
int32_t safe_mod(int32_t a, int32_t b) { return (b == -1) ? 0 : a % b; }
// Shifting by 32 or more, or by a negative count, is undefined in C++. The mask keeps the count in
// 0..31, so a count of 33 shifts by 1 and a count of -1 shifts by 31.
int32_t shift_left(int32_t a, int32_t b) { return (int32_t)((uint32_t)a << (b & 31)); }
int32_t shift_right(int32_t a, int32_t b) { return a >> (b & 31); }

bool is_array_type(int t) { return (t & TYPE_MOD_ARRAY) != 0; }
// Mixed counts as numeric here but not in is_int_or_float. The operators use this one to accept
// two operands of the same type, mixed with mixed included.
bool is_numeric(int t) { return t == TYPE_NUMBER || t == TYPE_REAL || t == TYPE_ANY; }
bool is_int_or_float(int t) { return t == TYPE_NUMBER || t == TYPE_REAL; }

// OP_NOT is included because make_equality turns x == 0 into a negation; without it pop_value and
// is_boolean would miss that comparison.
bool is_comparison(const tree_node* n) {
    if (!n)
        return false;
    if (n->kind == NODE_BINARY) {
        switch (n->v.number) {
        case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE:
            return true;
        }
    }
    return is_kind_op(n, NODE_UNARY, OP_NOT);
}

// Does evaluating n do anything beyond producing its value?
bool has_side_effects(const tree_node* n) {
    // The node must not be null. The default is the cautious answer: a sum of two locals is
    // reported as having effects although it has none, which costs make_index a shortcut but never
    // drops a call.
    switch (n->kind) {
    case NODE_NUMBER: case NODE_REAL: case NODE_STRING: case NODE_PARAMETER:
    case NODE_FUNCTION_POINTER: case NODE_ANON_FUNCTION:
        return false;
    case NODE_OPCODE_BYTE:
        // Reading a reference local (OP_REF) counts as an effect in this test, although
        // insert_pop_value discards such a read.
        return !(n->v.number == OP_LOCAL || n->v.number == OP_GLOBAL);
    case NODE_AGGREGATE:
        // The aggregate's r.expr is the list head and the head's r.expr the first element; each
        // element keeps its expression in v.expr. An empty literal may have no head at all.
        for (const tree_node* e = n->r.expr ? n->r.expr->r.expr : nullptr; e; e = e->r.expr)
            if (has_side_effects(e->v.expr))
                return true;
        return false;
    default:
        return true;
    }
}

bool is_boolean(const tree_node* n) {
    return is_comparison(n) || (n && (n->kind == NODE_AND_OR || n->kind == NODE_AND_OR_CHAIN));
}

// The efun call of a one-argument conversion (to_int, to_float).
tree_node* conversion_call(int row, tree_node* arg, int type) {
    // An efun call takes its arguments as an expression list, so the single argument is wrapped in
    // a list of one.
    tree_node* list = expr_list_append(new_expr_list(), arg, false);
    tree_node* n = new_node();
    n->kind = NODE_EFUN_CALL;
    // The row is an index into predefs; the node needs the efun's code, which is stored in that
    // row.
    n->v.number = predefs[row].code;
    n->l.number = 1;
    n->r.expr = list;
    n->type = (uint8_t)type;
    return n;
}

// The mixed type keeps later type checks quiet, and the value 0 with that type is the pattern
// make_lvalue recognises as already reported.
tree_node* mixed_zero() {
    tree_node* n = make_number_node(0);
    n->type = TYPE_ANY;
    return n;
}

}  // namespace

// The node's type is not looked at, so the mixed placeholder matches value 0 as well as an
// ordinary int constant does.
bool is_number_node(const tree_node* n, int32_t value) {
    return is_number(n) && n->v.number == value;
}

tree_node* make_string_node(const char* text) {
    tree_node* n = new_node();
    n->kind = NODE_STRING;
    // The node holds the string's number in the program's strings, not the text. Whoever throws
    // the node away while folding has to give the number back with free_prog_string, as binary_add
    // does.
    n->v.number = store_prog_string(text);
    n->type = TYPE_STRING;
    return n;
}

// A context is entered at most once. object_use_marked removes a single entry and relies on that.
void mark_object_use(const function_context_t* fc) {
    for (const function_context_t* x : object_users)
        if (x == fc)
            return;
    object_users.push_back(fc);
}

// The question uses up the mark: after a true answer, asking again for the same context gives
// false until it is marked anew.
bool object_use_marked(const function_context_t* fc) {
    for (size_t i = 0; i < object_users.size(); i++) {
        if (object_users[i] == fc) {
            object_users.erase(object_users.begin() + (long)i);
            return true;
        }
    }
    return false;
}

void note_object_use() {
    if (current_function_context)
        mark_object_use(current_function_context);
}

// ---------------------------------------------------------------------
// Discarding values.

namespace {

// Used for divisors: a constant other than zero cannot raise a division error, so the operation
// may be dropped. Anything not constant is treated as possibly zero.
bool is_nonzero_constant(const tree_node* n) {
    return n && ((n->kind == NODE_NUMBER && n->v.number != 0) ||
                 (n->kind == NODE_REAL && n->v.real != 0));
}

}  // namespace

// Reduces an expression to its effects and returns the tree that leaves no value, or null when
// nothing remains. Nodes are rewritten in place, so the caller must use the returned tree and
// forget the old one.
tree_node* insert_pop_value(tree_node* expr) {
    if (!expr)
        return nullptr;
    switch (expr->kind) {
    case NODE_NUMBER:
    case NODE_REAL:
    case NODE_STRING:
    case NODE_PARAMETER:
    case NODE_FUNCTION_POINTER:
    case NODE_ANON_FUNCTION:
        return nullptr;
    case NODE_OPCODE_BYTE:
        switch (expr->v.number) {
        case OP_LOCAL: case OP_GLOBAL: case OP_REF:
            return nullptr;
        }
        break;
    case NODE_EFUN_CALL:
        // Clearing the flag is enough here: the call then leaves no value, so no OP_POP is put
        // around it.
        if (expr->v.number & EFUN_PUSHES_ZERO) {
            expr->v.number &= ~EFUN_PUSHES_ZERO;
            return expr;
        }
        break;
    case NODE_SEQUENCE:
        // Only the right half supplies the value of a sequence, so only that half is reduced. If
        // it vanishes, the left half stands alone.
        expr->r.expr = insert_pop_value(expr->r.expr);
        if (!expr->r.expr)
            return expr->l.expr;
        if (!expr->l.expr)
            return expr->r.expr;
        return expr;
    case NODE_IF: {
        // Each arm is reduced separately, since whichever one runs must leave no value.
        tree_node* a = insert_pop_value(expr->l.expr);
        tree_node* b = insert_pop_value(expr->r.expr);
        // With both arms gone just the condition is left, and its own value is unwanted too: f() ?
        // 1 : 2 ends as a popped call of f.
        if (!a && !b)
            return insert_pop_value(expr->v.expr);
        // The then arm must not be empty when an else arm exists, so the condition is negated and
        // the arm moved: c ? 0 : f() becomes !c ? f() with no else arm.
        if (!a) {
            expr->v.expr = make_not(expr->v.expr);
            a = b;
            b = nullptr;
        }
        expr->l.expr = a;
        expr->r.expr = b;
        return expr;
    }
    case NODE_AGGREGATE: {
        tree_node* result = nullptr;
        // The array itself is never built; the effects of its elements are strung together in
        // order. ({ 1, f(), 2 }) leaves the call of f. make_sequence_node has to cope with null on
        // either side for this.
        for (tree_node* e = expr->r.expr ? expr->r.expr->r.expr : nullptr; e; e = e->r.expr)
            result = make_sequence_node(result, insert_pop_value(e->v.expr));
        return result;
    }
    case NODE_UNARY:
        switch (expr->v.number) {
        // Prefix and postfix forms differ only in the value they yield, so with the value unwanted
        // both become the plain increment.
        case OP_PRE_INC: case OP_POST_INC:
            expr->v.number = OP_INC;
            return expr;
        case OP_PRE_DEC: case OP_POST_DEC:
            expr->v.number = OP_DEC;
            return expr;
        // The operator is dropped and just its operand's effects are kept. A run-time error the
        // operator might have raised goes with it, which is why catch uses guarded_pop_value
        // instead.
        case OP_NOT: case OP_NEGATE: case OP_COMPL:
            return insert_pop_value(expr->r.expr);
        }
        break;
    case NODE_BINARY:
        switch (expr->v.number) {
        case OP_ASSIGN:
            // In assignment nodes l is the value and r the lvalue, as make_assignment builds them.
            // A local target shrinks to one unary node with the slot in l and the value in r.
            if (is_kind_op(expr->r.expr, NODE_OPCODE_BYTE, OP_LOCAL_LVALUE)) {
                // The slot has to be fetched before r.expr is overwritten with the value, because
                // the lvalue node is reached through r.expr.
                int slot = expr->r.expr->l.number;
                expr->kind = NODE_UNARY_BYTE;
                expr->v.number = OP_VOID_ASSIGN_LOCAL;
                expr->r.expr = expr->l.expr;
                expr->l.number = slot;
            } else {
                expr->v.number = OP_VOID_ASSIGN;
            }
            return expr;
        // Of the compound assignments only += is given a void opcode here. The others, such as -=,
        // fall through to the OP_POP at the end.
        case OP_ADD_EQ:
            expr->v.number = OP_VOID_ADD_EQ;
            return expr;
        case OP_DIVIDE: case OP_MOD:
            // A divisor that may be zero raises an error: the operation
            // itself is an effect and stays (its value is popped).
            if (!is_nonzero_constant(expr->r.expr))
                break;
            // With a local x, x / 2 disappears completely, while x / y stays whole and has its
            // result popped.
            return make_sequence_node(insert_pop_value(expr->l.expr), insert_pop_value(expr->r.expr));
        // These operators are treated as pure, so only the operands' effects remain, left before
        // right: f() + g() becomes the two calls, each with its value popped.
        case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE:
        case OP_ADD: case OP_SUBTRACT: case OP_MULTIPLY:
        case OP_AND: case OP_OR: case OP_XOR: case OP_LSH: case OP_RSH:
        case OP_INDEX: case OP_RINDEX: case OP_NE_RANGE: case OP_RE_RANGE:
            return make_sequence_node(insert_pop_value(expr->l.expr), insert_pop_value(expr->r.expr));
        }
        break;
    case NODE_TERNARY:
        // A range with two bounds keeps its opcode in the inner node at r.expr. The first bound is
        // in l, the second in the inner l and the ranged value in the inner r, as laid out by
        // make_range_node.
        switch (expr->r.expr->v.number) {
        case OP_NN_RANGE: case OP_RN_RANGE: case OP_RR_RANGE: case OP_NR_RANGE:
            return make_sequence_node(
                insert_pop_value(expr->l.expr),
                make_sequence_node(insert_pop_value(expr->r.expr->l.expr),
                                   insert_pop_value(expr->r.expr->r.expr)));
        }
        break;
    default:
        break;
    }
    // Whatever could not be reduced is run in full and its value removed from the stack.
    return make_unary_node(OP_POP, expr, TYPE_ANY);
}

// The counterpart of insert_pop_value for code under a catch. Only constants are dropped; even the
// read of a variable is kept and popped.
tree_node* guarded_pop_value(tree_node* expr) {
    if (!expr)
        return nullptr;
    switch (expr->kind) {
    case NODE_NUMBER:
    case NODE_REAL:
    case NODE_STRING:
        return nullptr;
    // The kinds handed on from here lose only their result in insert_pop_value, not the operation,
    // so errors they raise still reach the catch.
    case NODE_EFUN_CALL:
        return insert_pop_value(expr);
    case NODE_UNARY:
        switch (expr->v.number) {
        case OP_PRE_INC: case OP_POST_INC: case OP_PRE_DEC: case OP_POST_DEC:
            return insert_pop_value(expr);
        }
        break;
    case NODE_BINARY:
        if (expr->v.number == OP_ASSIGN || expr->v.number == OP_ADD_EQ)
            return insert_pop_value(expr);
        break;
    default:
        break;
    }
    // Operators, indexing and ranges raise errors on bad operands: a catch
    // exists to see them, so the whole expression runs and its value is
    // popped.
    return make_unary_node(OP_POP, expr, TYPE_ANY);
}

tree_node* pop_value(tree_node* expr) {
    if (!expr)
        return nullptr;
    // Has to be determined first, because insert_pop_value changes nodes in place. It selects the
    // wording: x == 1; is reported as a conditional, x + 1; as an expression without side effects.
    bool comparison = is_comparison(expr);
    tree_node* result = insert_pop_value(expr);
    // A warning appears only if nothing at all is left. f() == 1; stays silent, since the call
    // survives.
    if (!result) {
        if (comparison)
            yywarn("Value of conditional expression is unused");
        else
            yywarn("Expression has no side effects, and the value is unused");
    }
    return result;
}

// ---------------------------------------------------------------------
// Promotions and run-time type checks.

namespace {

// Gives the tag that OP_TYPE_CHECK compares against, or 0 for types such as mixed that are not
// checked. The array bit is tested first, so an array of classes yields the array tag 0x8 and not
// the class tag.
int runtime_tag_of(int type) {
    if (type & TYPE_MOD_ARRAY)
        return 0x8;
    if (type & TYPE_MOD_CLASS)
        return 0x200;
    switch (type & 0x1f) {
    case TYPE_NUMBER: return 0x2;
    case TYPE_STRING: return 0x4;
    case TYPE_OBJECT: return 0x10;
    case TYPE_MAPPING: return 0x20;
    case TYPE_FUNCTION: return 0x40;
    case TYPE_REAL: return 0x80;
    case TYPE_BUFFER: return 0x100;
    }
    return 0;
}

tree_node* add_type_check(tree_node* value, int type) {
    int tag = runtime_tag_of(type);
    if (!tag || !(pragmas & PRAGMA_STRICT_TYPES))
        return value;
    tree_node* n = make_binary_node(OP_TYPE_CHECK, value, make_number_node(tag), type & 0xff);
    return n;
}

}  // namespace

// Fits a value to a wanted type: constants are converted at once, int and float expressions get a
// conversion call, and other mismatches may get a run-time check. A null value is passed through.
tree_node* do_promotions(tree_node* value, int type) {
    // Only the low eight bits describe the type; the flags kept above them for locals and
    // variables would spoil the comparison below.
    type &= 0xff;
    if (!value || (value->type == type))
        return value;
    if (type == TYPE_REAL) {
        // An int constant is turned into a float one in the same node, so 3 becomes 3.0 without a
        // call at run time. The number is read before the node is overwritten.
        if (is_number(value)) {
            float f = (float)value->v.number;
            value->kind = NODE_REAL;
            value->v.real = f;
            value->type = TYPE_REAL;
            return value;
        }
        if (value->type == TYPE_NUMBER)
            return conversion_call(to_float_efun, value, TYPE_REAL);
    } else if (type == TYPE_NUMBER) {
        if (is_real(value)) {
            float f = value->v.real;
            // Converting a float outside the int range is undefined in C++, so the limits are
            // handled explicitly: 3e9 becomes INT32_MAX, -3e9 INT32_MIN and NaN 0. Values in range
            // lose their fraction, 2.7 giving 2.
            int32_t i;
            if (f != f)
                i = 0;
            else if (f >= 2147483648.0f)
                i = INT32_MAX;
            else if (f <= -2147483648.0f)
                i = INT32_MIN;
            else
                i = (int32_t)f;
            value->kind = NODE_NUMBER;
            value->v.number = i;
            value->type = TYPE_NUMBER;
            return value;
        }
        if (value->type == TYPE_REAL)
            return conversion_call(to_int_efun, value, TYPE_NUMBER);
    }
    // These types promise nothing about the value, so there is nothing to check.
    if (type == TYPE_ANY || type == TYPE_VOID || type == TYPE_UNKNOWN)
        return value;
    // The constant 0 passes every check at run time.
    if (is_number_node(value, 0))
        return value;
    return add_type_check(value, type);
}

// ---------------------------------------------------------------------
// Variables.

tree_node* make_variable_read(ident_entry* ihe, const char* name) {
    // Locals are looked up before globals, so a local hides a global of the same name.
    if (ihe && ihe->local >= 0) {
        int slot = ihe->local;
        int t = type_of_locals[slot];
        // A read takes the unused mark away. The local t keeps the old bits, which are needed
        // below for the reference flag and for last_read_cleared_mark.
        type_of_locals[slot] = (uint16_t)(t & ~LOCAL_MOD_UNUSED);
        function_context_t* fc = current_function_context;
        // Inside a function pointer that is not anonymous num_locals counts reads, not distinct
        // locals: using the same local twice adds 2.
        if (fc && fc->num_parameters != FUNCTION_CONTEXT_ANONYMOUS)
            fc->num_locals++;
        int op = (t & LOCAL_MOD_REF) ? OP_REF : OP_LOCAL;
        // Catches x = x + 1: the target is already pending when the x on the right is read, so the
        // mark will not come back.
        for (pending_write& w : pending_writes)
            if (w.slot == slot)
                w.read_again = true;
        tree_node* n = make_opcode_1_node(op, slot, t & 0xff);
        last_local_read = n;
        last_read_cleared_mark = (t & LOCAL_MOD_UNUSED) != 0;
        return n;
    }
    if (ihe && ihe->global >= 0) {
        int n = ihe->global;
        variable_def* v = variable_def_at(n);
        // The error does not stop the work: a normal read node is still built, so the rest of the
        // expression is checked with the variable's real type.
        if (v->type & DECL_HIDDEN)
            yyerrorf("Illegal to use private variable '%s'", name);
        note_object_use();
        return make_opcode_1_node(OP_GLOBAL, n, v->type & 0xff);
    }
    yyerrorf("Undefined variable '%s'", name);
    if (max_num_locals < MAX_LOCAL_VARIABLES) {
        // Later uses find the local; this one reads it too, so that an
        // assignment to the name does not add "Illegal lvalue".
        int slot = add_local_name(name, TYPE_ANY);
        return make_opcode_1_node(OP_LOCAL, slot, TYPE_ANY);
    }
    // With no room for another local the name cannot be declared for recovery, and the placeholder
    // takes its place.
    return mixed_zero();
}

// ---------------------------------------------------------------------
// Lvalues.

namespace {

// Where the walk came from: the top, an index, or a range.
enum lvalue_from { FROM_TOP, FROM_INDEX, FROM_RANGE };

// Lists the forms that leave a value. The void forms made by insert_pop_value are absent, since
// they cannot stand inside an expression.
bool is_assignment_op(int op) {
    switch (op) {
    case OP_ASSIGN: case OP_ADD_EQ: case OP_SUB_EQ: case OP_AND_EQ: case OP_OR_EQ:
    case OP_XOR_EQ: case OP_LSH_EQ: case OP_RSH_EQ: case OP_MULT_EQ: case OP_DIV_EQ:
    case OP_MOD_EQ:
        return true;
    }
    return false;
}

// Looks for the lvalue opcodes, because the target of a finished assignment has already been
// through lvalue_walk. The opcode of such a range is in the inner node.
bool is_range_lvalue(const tree_node* n) {
    if (!n || n->kind != NODE_TERNARY)
        return false;
    switch (n->r.expr->v.number) {
    case OP_NN_RANGE_LVALUE: case OP_RN_RANGE_LVALUE: case OP_RR_RANGE_LVALUE:
    case OP_NR_RANGE_LVALUE:
        return true;
    }
    return false;
}

// Turns a tree built for reading into one for writing, from the outermost operation down to the
// variable. For x[1][2..3] it converts the range, then the index with FROM_RANGE, then x with
// FROM_INDEX. The result can be a different node, so callers must store it.
tree_node* lvalue_walk(tree_node* n, lvalue_from from) {
    if (!n) {
        yyerror("Illegal lvalue");
        return n;
    }
    switch (n->kind) {
    case NODE_OPCODE_BYTE:
        switch (n->v.number) {
        case OP_LOCAL: n->v.number = OP_LOCAL_LVALUE; return n;
        case OP_GLOBAL: n->v.number = OP_GLOBAL_LVALUE; return n;
        case OP_REF: n->v.number = OP_REF_LVALUE; return n;
        }
        break;
    case NODE_UNARY_BYTE:
        // The expression the member belongs to stays an ordinary read in r; it is not walked, so
        // it need not be an lvalue itself.
        if (n->v.number == OP_MEMBER) {
            n->v.number = OP_MEMBER_LVALUE;
            return n;
        }
        break;
    case NODE_PARAMETER:
        n->kind = NODE_PARAMETER_LVALUE;
        return n;
    case NODE_BINARY:
        switch (n->v.number) {
        case OP_INDEX:
        case OP_RINDEX:
            // The index in l is still evaluated as a value; only the container in r has to be
            // writable, and that is what the recursion checks.
            n->v.number = n->v.number == OP_INDEX ? OP_INDEX_LVALUE : OP_RINDEX_LVALUE;
            n->r.expr = lvalue_walk(n->r.expr, FROM_INDEX);
            return n;
        case OP_NE_RANGE:
        case OP_RE_RANGE: {
            // Both refusals come before the node is altered. A range may be taken of an indexed
            // element, as in x[1][2..3], but a range can be neither indexed nor ranged again as a
            // target.
            if (from == FROM_RANGE) {
                yyerror("Can't do range lvalue of range lvalue.");
                return n;
            }
            if (from == FROM_INDEX) {
                yyerror("Can't do indexed lvalue of range lvalue.");
                return n;
            }
            // x[a..] and x[<a..] become ranges up to the last element.
            int op = n->v.number == OP_NE_RANGE ? OP_NR_RANGE_LVALUE : OP_RR_RANGE_LVALUE;
            // The supplied bound 1 counts from the end, so x[2..] is stored as x[2..<1].
            // make_range_node makes the reverse change when reading. The first bound is already in
            // n->l and stays there.
            tree_node* inner = make_binary_node(op, make_number_node(1),
                                                lvalue_walk(n->r.expr, FROM_RANGE), n->type);
            n->kind = NODE_TERNARY;
            // A ternary range has its opcode in the inner node, so the outer number is cleared of
            // the old binary opcode.
            n->v.number = 0;
            n->r.expr = inner;
            return n;
        }
        case OP_TYPE_CHECK:
            // The check that make_index puts around an element concerns the value read. For a
            // target it is stripped and the inner node returned in its place.
            return lvalue_walk(n->l.expr, from);
        default:
            if (is_assignment_op(n->v.number)) {
                // An assignment can only serve as the container of an index, as in (x = y)[a]. Its
                // own lvalue was converted when it was built, so the node is returned as it is.
                if (from != FROM_INDEX)
                    yyerror("Illegal lvalue, a possible lvalue is (x <assign> y)[a]");
                if (is_range_lvalue(n->r.expr))
                    yyerror("Illegal to have (x[a..b] <assign> y) to be the beginning of an lvalue");
                return n;
            }
            break;
        }
        break;
    case NODE_TERNARY: {
        int op = n->r.expr->v.number;
        int lop = 0;
        switch (op) {
        case OP_NN_RANGE: lop = OP_NN_RANGE_LVALUE; break;
        case OP_RN_RANGE: lop = OP_RN_RANGE_LVALUE; break;
        case OP_RR_RANGE: lop = OP_RR_RANGE_LVALUE; break;
        case OP_NR_RANGE: lop = OP_NR_RANGE_LVALUE; break;
        }
        if (!lop)
            break;
        if (from == FROM_RANGE) {
            yyerror("Can't do range lvalue of range lvalue.");
            return n;
        }
        if (from == FROM_INDEX) {
            yyerror("Can't do indexed lvalue of range lvalue.");
            return n;
        }
        // The opcode sits in the inner node, and the ranged value in that node's r. Both bounds
        // remain plain values.
        n->r.expr->v.number = lop;
        n->r.expr->r.expr = lvalue_walk(n->r.expr->r.expr, FROM_RANGE);
        return n;
    }
    default:
        break;
    }
    yyerror("Illegal lvalue");
    return n;
}

}  // namespace

tree_node* make_lvalue(tree_node* expr) {
    // The placeholder of an expression that was already reported is not
    // reported again.
    if (is_number_node(expr, 0) && expr->type == TYPE_ANY && num_parse_error > 0)
        return expr;
    // Must run before the walk, which changes OP_LOCAL to OP_LOCAL_LVALUE. In x[1] = 2 the target
    // is the index node and not the read of x, so x stays marked as used.
    if (expr == last_local_read && last_read_cleared_mark && expr->v.number == OP_LOCAL)
        pending_writes.push_back({expr, expr->l.number, false});
    return lvalue_walk(expr, FROM_TOP);
}

// Builds the node with the value in l and the lvalue in r, the layout insert_pop_value expects.
// Its type is that of the value after promotion.
tree_node* make_assignment(tree_node* lvalue, int op, tree_node* value) {
    int lt = lvalue ? lvalue->type : TYPE_ANY;
    if (exact_types && !compatible_types(value->type, lt)) {
        // Two mismatches are let through: adding a value compatible with int to a string by +=,
        // and assigning a value of type object to a target of another type.
        bool allowed = (lt == TYPE_STRING && op == OP_ADD_EQ && compatible_types(value->type, TYPE_NUMBER)) ||
                       value->type == TYPE_OBJECT;
        if (!allowed)
            error_with_types("Bad assignment ", lt, value->type, ".");
    }
    if (op == OP_ASSIGN) {
        // Only plain assignment converts: with a float f, f = 1 stores 1.0. A compound assignment
        // gets its operand unchanged.
        value = do_promotions(value, lt);
        // Searched from the end because the innermost assignment finishes first and its target was
        // added last.
        for (size_t i = pending_writes.size(); i-- > 0;) {
            if (pending_writes[i].node != lvalue)
                continue;
            // After x = 5 alone the local is marked unused again; after x = x + 1 the second read
            // has set read_again and the mark stays off.
            if (!pending_writes[i].read_again)
                type_of_locals[pending_writes[i].slot] |= LOCAL_MOD_UNUSED;
            pending_writes.erase(pending_writes.begin() + (long)i);
            break;
        }
    }
    return make_binary_node(op, value, lvalue, value->type);
}

// The result has the operand's type, and an operand of the wrong type is reported but still built
// into the node.
tree_node* make_inc_dec(int op, tree_node* lvalue) {
    int t = lvalue->type;
    if (exact_types && t != TYPE_NUMBER && t != TYPE_REAL && t != TYPE_ANY) {
        const char* what = op == OP_PRE_INC ? "++x" : op == OP_PRE_DEC ? "--x" : op == OP_POST_INC ? "x++" : "x--";
        yyerrorf("Bad argument 1 to %s", what);
    }
    return make_unary_node(op, lvalue, t);
}

// Changes only the type the compiler assumes; no conversion call or run-time check is added. A
// refused cast is reported and then relabelled all the same, so that later checks go by the type
// asked for.
tree_node* make_cast(int type, tree_node* expr) {
    type &= 0xff;
    if (exact_types && type != expr->type && expr->type != TYPE_ANY && expr->type != TYPE_UNKNOWN &&
        type != TYPE_VOID) {
        std::string msg = "Cannot cast " + get_type_name(expr->type) + "to " + get_type_name(type);
        yyerror(msg.c_str());
    }
    expr->type = (uint8_t)type;
    return expr;
}

// ---------------------------------------------------------------------
// Arithmetic.

// The result type of an arithmetic operator one of whose operands is
// mixed: the other operand's type when `ok` accepts it, else an error
// naming that operand (bad1 for the left, bad2 for the right).
static int type_beside_mixed(int t1, int t2, bool (*ok)(int), const char* bad1, const char* bad2) {
    // At least one type must be mixed. The callers settle mixed with mixed beforehand, so this
    // picks the operand whose type is known.
    int other = t1 == TYPE_ANY ? t2 : t1;
    if (ok(other))
        return other;
    type_error(t1 == TYPE_ANY ? bad2 : bad1, other);
    return TYPE_ANY;
}

// Types are judged first, so that operands about to be folded are still checked. Then constants
// are folded, and only what remains becomes an OP_ADD node.
tree_node* binary_add(tree_node* l, tree_node* r) {
    int result = TYPE_ANY;
    if (exact_types) {
        int t1 = l->type, t2 = r->type;
        // Functions are refused before the test for equal types, which would otherwise accept
        // function + function.
        if (t1 == TYPE_FUNCTION) {
            yyerror("Bad left argument to '+' (function)");
        } else if (t2 == TYPE_FUNCTION) {
            yyerror("Bad right argument to '+' (function)");
        } else if (t1 == t2) {
            result = t1;
        } else if (t1 == TYPE_ANY) {
            result = t2;
        } else if (t2 == TYPE_ANY) {
            result = t1;
        } else if ((t1 == TYPE_STRING && (t2 == TYPE_NUMBER || t2 == TYPE_REAL || t2 == TYPE_OBJECT)) ||
                   (t2 == TYPE_STRING && (t1 == TYPE_NUMBER || t1 == TYPE_REAL || t1 == TYPE_OBJECT))) {
            // A string next to an int, float or object, on either side, gives a string.
            result = TYPE_STRING;
        } else if (is_int_or_float(t1) && is_int_or_float(t2)) {
            result = TYPE_REAL;
        } else if (is_array_type(t1) && is_array_type(t2)) {
            // Arrays with different element types can be joined, but then nothing is known about
            // the elements: int * plus string * gives mixed *.
            result = TYPE_MOD_ARRAY | TYPE_ANY;
        } else {
            error_with_types("Invalid argument types to '+' ", t1, t2, nullptr);
        }
    }
    // Constant folding.
    if (is_number(l) && is_number(r))
        return make_number_node(wrap_add(l->v.number, r->v.number));
    // Two ints were handled above, so one operand at least is a float here: 1 + 2.5 folds to 3.5.
    if (is_arith_constant(l) && is_arith_constant(r))
        return make_real_node(constant_as_float(l) + constant_as_float(r));
    if (is_string(l) && is_string(r)) {
        // The text is copied into joined before the two strings are released, because prog_string
        // gives access to storage that the release may end.
        std::string joined = std::string(prog_string(l->v.number)) + prog_string(r->v.number);
        free_prog_string(l->v.number);
        free_prog_string(r->v.number);
        return make_string_node(joined.c_str());
    }
    // Dropping the 0 is right only when the other operand is known to be a number. A mixed operand
    // could turn out to be a string at run time, where the 0 matters.
    if (is_number_node(l, 0) && (r->type == TYPE_NUMBER || r->type == TYPE_REAL))
        return r;
    // Moves a constant to the right, 1 + x becoming x + 1. Strings and mixed are excluded because
    // joining strings depends on the order.
    if (is_arith_constant(l) && r->type != TYPE_STRING && r->type != TYPE_ANY)
        return make_binary_node(OP_ADD, r, l, result);
    return make_binary_node(OP_ADD, l, r, result);
}

tree_node* binary_subtract(tree_node* l, tree_node* r) {
    int result = TYPE_ANY;
    if (exact_types) {
        int t1 = l->type, t2 = r->type;
        // Subtraction accepts arrays besides numbers, so a mixed operand beside an array gives
        // that array's type.
        auto ok = [](int t) { return is_int_or_float(t) || is_array_type(t); };
        if (t1 == t2 && (is_numeric(t1) || is_array_type(t1))) {
            result = t1;
        } else if (t1 == TYPE_ANY || t2 == TYPE_ANY) {
            result = type_beside_mixed(t1, t2, ok, "Bad argument number 1 to '-'", "Bad argument number 2 to '-'");
        } else if (is_int_or_float(t1) && is_int_or_float(t2)) {
            result = TYPE_REAL;
        } else if (is_array_type(t1) && is_array_type(t2)) {
            result = TYPE_MOD_ARRAY | TYPE_ANY;
        } else {
            error_with_types("Invalid types to '-' ", t1, t2, nullptr);
        }
    }
    if (is_number(l) && is_number(r))
        return make_number_node(wrap_sub(l->v.number, r->v.number));
    if (is_arith_constant(l) && is_arith_constant(r))
        return make_real_node(constant_as_float(l) - constant_as_float(r));
    // 0 - x becomes a unary minus, and the node's type is then the one make_negate chooses. Two
    // constants never get here.
    if (is_number_node(l, 0))
        return make_negate(r);
    return make_binary_node(OP_SUBTRACT, l, r, result);
}

tree_node* binary_multiply(tree_node* l, tree_node* r) {
    int result = TYPE_ANY;
    if (exact_types) {
        int t1 = l->type, t2 = r->type;
        // Mappings may be multiplied too, but a mapping beside an int or float is refused below.
        auto ok = [](int t) { return t == TYPE_NUMBER || t == TYPE_REAL || t == TYPE_MAPPING; };
        if (t1 == t2 && (ok(t1) || t1 == TYPE_ANY)) {
            result = t1;
        } else if (t1 == TYPE_ANY || t2 == TYPE_ANY) {
            result = type_beside_mixed(t1, t2, ok, "Bad argument number 1 to '*'", "Bad argument number 2 to '*'");
        } else if (is_int_or_float(t1) && is_int_or_float(t2)) {
            result = TYPE_REAL;
        } else {
            error_with_types("Invalid types to '*' ", t1, t2, nullptr);
        }
    }
    if (is_number(l) && is_number(r))
        return make_number_node(wrap_mul(l->v.number, r->v.number));
    if (is_arith_constant(l) && is_arith_constant(r))
        return make_real_node(constant_as_float(l) * constant_as_float(r));
    return make_binary_node(OP_MULTIPLY, l, r, result);
}

tree_node* binary_divide(tree_node* l, tree_node* r) {
    int result = TYPE_ANY;
    if (exact_types) {
        int t1 = l->type, t2 = r->type;
        if (t1 == t2 && is_numeric(t1)) {
            result = t1;
        } else if (t1 == TYPE_ANY || t2 == TYPE_ANY) {
            result = type_beside_mixed(t1, t2, is_int_or_float, "Bad argument 1 to '/'", "Bad argument 2 to '/'");
        } else if (is_int_or_float(t1) && is_int_or_float(t2)) {
            result = TYPE_REAL;
        } else {
            error_with_types("Invalid types to '/' ", t1, t2, nullptr);
        }
    }
    if (is_arith_constant(l) && is_arith_constant(r)) {
        // Zero is tested before folding, in both its int and its float form, because safe_div does
        // not test for it. The left operand is returned so that parsing can go on.
        if ((is_number(r) && r->v.number == 0) || (is_real(r) && r->v.real == 0.0f)) {
            yyerror("Divide by zero in constant");
            return l;
        }
        // Two ints divide as ints and drop the fraction: 7 / 2 folds to 3, while 7 / 2.0 goes to
        // the float case and gives 3.5.
        if (is_number(l) && is_number(r))
            return make_number_node(safe_div(l->v.number, r->v.number));
        return make_real_node(constant_as_float(l) / constant_as_float(r));
    }
    return make_binary_node(OP_DIVIDE, l, r, result);
}

// Shared by the operators that work on ints only. The node is typed int even after a type error,
// which keeps enclosing expressions from reporting it again.
tree_node* binary_int_op(tree_node* l, tree_node* r, int op, const char* name) {
    if (exact_types) {
        if (!type_holds_int(l->type)) {
            std::string m = std::string("Bad left argument to '") + name + "' : \"" + get_type_name(l->type) + "\"";
            yyerror(m.c_str());
        }
        if (!type_holds_int(r->type)) {
            std::string m = std::string("Bad right argument to '") + name + "' : \"" + get_type_name(r->type) + "\"";
            yyerror(m.c_str());
        }
    }
    if (is_number(l) && is_number(r)) {
        int32_t a = l->v.number, b = r->v.number;
        switch (op) {
        case OP_MOD:
            // safe_mod requires a divisor other than 0, so this must come first.
            if (b == 0) {
                yyerror("Modulo by zero constant");
                return l;
            }
            return make_number_node(safe_mod(a, b));
        case OP_AND: return make_number_node(a & b);
        case OP_OR: return make_number_node(a | b);
        case OP_XOR: return make_number_node(a ^ b);
        case OP_LSH: return make_number_node(shift_left(a, b));
        case OP_RSH: return make_number_node(shift_right(a, b));
        }
    }
    // Puts a lone constant on the right, 1 & x becoming x & 1. Remainder and shifts are left out
    // because their operands cannot be exchanged.
    if ((op == OP_AND || op == OP_OR || op == OP_XOR) && is_number(l) && !is_number(r))
        std::swap(l, r);
    return make_binary_node(op, l, r, TYPE_NUMBER);
}

tree_node* binary_or_and(tree_node* l, tree_node* r, int op, const char* name) {
    // Points at code like (a == b) & (c == d), where a logical operator was probably wanted. It is
    // a warning only; the operation is still built.
    if (is_boolean(l) && is_boolean(r))
        yywarn("bitwise operation on boolean values.");
    int t1 = l->type, t2 = r->type;
    // One operand known to be an array selects the array form of the operator, which is never
    // folded. Otherwise the int rules of binary_int_op apply.
    if (is_array_type(t1) || is_array_type(t2)) {
        int result = TYPE_ANY;
        if (exact_types) {
            if (t1 == t2) {
                result = t1;
            } else if (t1 == TYPE_ANY) {
                result = t2;
            } else if (t2 == TYPE_ANY) {
                result = t1;
            } else if (is_array_type(t1) && is_array_type(t2)) {
                result = TYPE_MOD_ARRAY | TYPE_ANY;
            } else {
                std::string m = std::string("Incompatible types for ") + name + " ";
                error_with_types(m.c_str(), t1, t2, ".");
            }
        }
        return make_binary_node(op, l, r, result);
    }
    return binary_int_op(l, r, op, name);
}

// ---------------------------------------------------------------------
// Comparisons and logic.

tree_node* make_equality(tree_node* l, tree_node* r, int op) {
    if (exact_types && !compatible_types2(l->type, r->type)) {
        error_with_types(op == OP_EQ ? "== always false because of incompatible types "
                                     : "!= always true because of incompatible types ",
                         l->type, r->type, ".");
    }
    // Comparing with 0 is the same as negating, so x == 0 and 0 == x both become !x. A constant
    // folds on the way: 5 == 0 gives 0. The != operator has no such shortcut.
    if (op == OP_EQ) {
        if (is_number_node(r, 0))
            return make_not(l);
        if (is_number_node(l, 0))
            return make_not(r);
    }
    return make_binary_node(op, l, r, TYPE_NUMBER);
}

tree_node* make_order(tree_node* l, tree_node* r, int op) {
    if (exact_types) {
        const char* name = op == OP_LT ? "<" : op == OP_LE ? "<=" : op == OP_GE ? ">=" : ">";
        auto qualifies = [](int t) { return compatible_types(t, TYPE_NUMBER) || compatible_types(t, TYPE_STRING); };
        // Each side must be able to hold an int or a string; the result is always typed int.
        bool lok = qualifies(l->type), rok = qualifies(r->type);
        if (!lok) {
            std::string m = std::string("Bad left argument to '") + name + "' : \"" + get_type_name(l->type) + "\"";
            yyerror(m.c_str());
        }
        if (!rok) {
            std::string m = std::string("Bad right argument to '") + name + "' : \"" + get_type_name(r->type) + "\"";
            yyerror(m.c_str());
        }
        // The pair is compared only when both sides pass on their own, so an operand already
        // reported does not produce a second message.
        if (lok && rok && !compatible_types2(l->type, r->type)) {
            std::string m = std::string("Arguments to ") + name + " do not have compatible types : ";
            error_with_types(m.c_str(), l->type, r->type, nullptr);
        }
    }
    return make_binary_node(op, l, r, TYPE_NUMBER);
}

tree_node* make_land_lor(tree_node* l, tree_node* r, int op) {
    tree_node* n = new_node();
    n->kind = NODE_AND_OR;
    n->v.number = op;
    // In a && b && c the left node uses the same operator, so it is relabelled as a link in the
    // chain. A different operator on the left, as in (a || b) && c, keeps its own node kind.
    if (l->kind == NODE_AND_OR && l->v.number == op)
        l->kind = NODE_AND_OR_CHAIN;
    n->l.expr = l;
    n->r.expr = r;
    // The result is one of the two operands, not a 0 or 1, so the type is known only when both
    // sides agree.
    n->type = (uint8_t)(l->type == r->type ? l->type : TYPE_ANY);
    return n;
}

tree_node* make_conditional(tree_node* c, tree_node* a, tree_node* b) {
    if (exact_types && !compatible_types2(a->type, b->type))
        warn_with_types("Types in ?: do not match ", a->type, b->type, ".");
    tree_node* n = new_node();
    n->kind = NODE_IF;
    // Saves the negation by exchanging the arms: !c ? a : b becomes c ? b : a. This also covers x
    // == 0 as a condition. It follows the type warning, so that the types are named in source
    // order.
    if (is_kind_op(c, NODE_UNARY, OP_NOT)) {
        c = c->r.expr;
        std::swap(a, b);
    }
    n->v.expr = c;
    n->l.expr = a;
    n->r.expr = b;
    n->type = (uint8_t)(a->type == b->type ? a->type : TYPE_ANY);
    return n;
}

tree_node* make_not(tree_node* x) {
    // A constant folds to 0 or 1. Operands of other kinds are accepted without a type check, since
    // truth can be asked of each type.
    if (is_number(x))
        return make_number_node(!x->v.number);
    return make_unary_node(OP_NOT, x, TYPE_NUMBER);
}

tree_node* make_compl(tree_node* x) {
    if (exact_types && !type_holds_int(x->type))
        yyerror("Bad argument to ~");
    // ~0 folds to -1. The check above has already run, so a wrongly typed operand is reported
    // whether or not it folds.
    if (is_number(x))
        return make_number_node(~x->v.number);
    return make_unary_node(OP_COMPL, x, TYPE_NUMBER);
}

tree_node* make_negate(tree_node* x) {
    int t = x->type;
    if (exact_types && !compatible_types(t, TYPE_NUMBER)) {
        yyerror("Bad argument to unary '-'");
        // The bad type is not passed on: a mixed result stops the enclosing expression from
        // complaining as well.
        t = TYPE_ANY;
    }
    // Wrapping makes the negation of INT32_MIN give INT32_MIN again.
    if (is_number(x))
        return make_number_node(wrap_neg(x->v.number));
    if (is_real(x))
        return make_real_node(-x->v.real);
    return make_unary_node(OP_NEGATE, x, t);
}

// ---------------------------------------------------------------------
// Indexing and ranges.

tree_node* make_index(tree_node* v, tree_node* i, bool reverse) {
    // A constant index into an array literal can be resolved right away, so the array need not be
    // built at run time.
    if (v->kind == NODE_AGGREGATE && v->v.number == OP_AGGREGATE && is_number(i)) {
        int n = v->l.number;
        int k = i->v.number;
        // Counting from the end: for ({ 7, 8, 9 })[<1], n is 3 and k becomes 2, which selects 9.
        // <0 gives 3 and is rejected below.
        if (reverse)
            k = n - k;
        if (k < 0 || k >= n) {
            yyerror("Illegal index to array constant.");
            return mixed_zero();
        }
        // The other elements are dropped, which is only right when they
        // have no effects of their own.
        tree_node* chosen = nullptr;
        bool effects = false;
        int pos = 0;
        // A k within range means that the literal has at least one element, so the list head can
        // be followed without a null test.
        for (tree_node* e = v->r.expr->r.expr; e; e = e->r.expr, pos++) {
            if (pos == k)
                chosen = e->v.expr;
            else if (has_side_effects(e->v.expr))
                effects = true;
        }
        // ({ f(), 2 })[1] keeps the full array so that f is still called. Effects of the chosen
        // element itself do not matter here, since it is evaluated either way.
        if (!effects)
            return chosen;
    }
    if (!reverse && is_number(i) && i->v.number < 0)
        yywarn("A negative constant in arr[x] no longer means indexing from the end.  Use arr[<x]");
    int result = TYPE_ANY;
    bool check_element = false;
    if (exact_types) {
        int t = v->type;
        if (t == TYPE_STRING || t == TYPE_BUFFER) {
            // An element of a string or buffer is an int.
            result = TYPE_NUMBER;
            if (!type_holds_int(i->type))
                yyerror("Bad type of index");
        } else if (t == TYPE_MAPPING) {
            if (reverse)
                yyerror("Illegal index for mapping.");
        } else if (t == TYPE_ANY) {
        } else if (is_array_type(t)) {
            // Taking the array bit off leaves the element type, int * giving int. A check is
            // wanted only when that type says more than mixed and strict types are on.
            result = t & ~TYPE_MOD_ARRAY;
            check_element = result != TYPE_ANY && (pragmas & PRAGMA_STRICT_TYPES);
            if (!type_holds_int(i->type))
                yyerror("Bad type of index");
        } else {
            type_error("Value indexed has a bad type ", t);
        }
    }
    // The index goes to l and the container to r, the order that lvalue_walk and insert_pop_value
    // rely on.
    tree_node* n = make_binary_node(reverse ? OP_RINDEX : OP_INDEX, i, v, result);
    if (check_element)
        n = make_binary_node(OP_TYPE_CHECK, n, make_number_node(runtime_tag_of(result)), result);
    return n;
}

// The two letters of the code describe the bounds: N counts from the start, R from the end, and E
// means open. So OP_NR_RANGE is x[a..<b], and OP_RE_RANGE is x[<a..], where b is null.
tree_node* make_range_node(int code, tree_node* v, tree_node* a, tree_node* b) {
    // <1 is the last element and smaller bounds lie beyond it, so the range simply runs to the
    // end: x[2..<1] becomes x[2..].
    if (code == OP_RR_RANGE && is_number(b) && b->v.number < 2) {
        code = OP_RE_RANGE;
        b = nullptr;
    } else if (code == OP_NR_RANGE && is_number(b) && b->v.number < 2) {
        code = OP_NE_RANGE;
        b = nullptr;
    }
    // Mappings are exempt from the warning, as a negative number is an ordinary key for them.
    if (code == OP_NN_RANGE && is_number(b) && b->v.number < 0 && v->type != TYPE_MAPPING)
        yywarn("A negative constant as the second element of arr[x..y] no longer means indexing from the end.  Use arr[x..<y]");
    int result = TYPE_ANY;
    if (exact_types) {
        int t = v->type;
        if (t == TYPE_STRING || t == TYPE_BUFFER || t == TYPE_ANY || is_array_type(t))
            result = t;
        else
            type_error("Bad type of argument used for range", t);
        if (!type_holds_int(a->type))
            yyerror("Bad type of left index to range operator");
        if (b && !type_holds_int(b->type))
            yyerror("Bad type of right index to range operator");
    }
    // With one bound left a binary node is enough; b may have become null above.
    if (!b)
        return make_binary_node(code, a, v, result);
    // Three operands need two nodes. The opcode and second bound go into the inner node, the first
    // bound into the outer one, and both get the result type.
    tree_node* inner = make_binary_node(code, b, v, result);
    tree_node* n = new_node();
    n->kind = NODE_TERNARY;
    n->l.expr = a;
    n->r.expr = inner;
    n->type = (uint8_t)result;
    return n;
}

// ---------------------------------------------------------------------
// Classes.

tree_node* make_member_access(tree_node* e, const char* name) {
    int t = e->type;
    int member = -1, mtype = TYPE_ANY;
    // An array of classes has the class bit too, but it must be indexed before a member can be
    // taken, so it goes to the error.
    if ((t & TYPE_MOD_CLASS) && !(t & TYPE_MOD_ARRAY)) {
        member = lookup_class_member(t & CLASS_INDEX_MASK, name, &mtype);
    } else if (t == TYPE_ANY) {
        // For a mixed value the class is not known, so the member is looked up by its name alone.
        member = lookup_any_class_member(name, &mtype);
    } else {
        yyerror("Left argument of -> is not a class");
        return mixed_zero();
    }
    // No message is given at this point; the placeholder just lets the parse continue.
    if (member < 0)
        return mixed_zero();
    tree_node* n = new_node();
    n->kind = NODE_UNARY_BYTE;
    n->v.number = OP_MEMBER;
    n->l.number = member;
    n->r.expr = e;
    n->type = (uint8_t)mtype;
    return n;
}

tree_node* make_new_class(ident_entry* ihe, const char* name, tree_node* inits) {
    if (!ihe || ihe->class_index < 0) {
        yyerrorf("Undefined class '%s'", name);
        return mixed_zero();
    }
    int which = ihe->class_index;
    int type = TYPE_MOD_CLASS | which;
    // Without initialisers no values need to be put on the stack, so a separate opcode with just
    // the class number is used.
    if (!inits || inits->v.number == 0)
        return make_opcode_1_node(OP_NEW_EMPTY_CLASS, which, type);
    class_def* cd = area_items<class_def>(A_CLASS_DEF) + which;
    int size = cd->size;
    // One place for each member, in the order of the class; null means that no initialiser has
    // been seen for it.
    std::vector<tree_node*> values(size, nullptr);
    // Each element holds the value in v and the member's name in l.text.
    for (tree_node* e = inits->r.expr; e; e = e->r.expr) {
        const char* mname = e->l.text;
        int mt;
        int m = lookup_class_member(which, mname, &mt);
        if (m < 0)
            continue;
        // The first value given to a member is kept and the repeated one ignored after the error.
        if (values[m]) {
            yyerrorf("Redefinition of member '%s' in instantiation of class  '%s'", mname, name);
            continue;
        }
        values[m] = e->v.expr;
    }
    tree_node* seq = nullptr;
    // Values are laid out in member order, not in the order written, and members not named get 0.
    // Initialisers with side effects therefore also run in member order.
    for (int i = 0; i < size; i++)
        seq = make_sequence_node(seq, values[i] ? values[i] : make_number_node(0));
    tree_node* n = new_node();
    n->kind = NODE_UNARY_BYTE;
    n->v.number = OP_NEW_CLASS;
    n->l.number = which;
    n->r.expr = seq;
    n->type = (uint8_t)type;
    return n;
}

// ---------------------------------------------------------------------
// sscanf and parse_command.

tree_node* make_sscanf(tree_node* s, tree_node* fmt, tree_node* lvalues) {
    tree_node* producer = make_binary_node(OP_SSCANF, s, fmt, 0);
    producer->kind = NODE_BINARY_COUNT;
    // In a node of this kind the type field carries the number of lvalues instead of a type. The
    // field is eight bits wide, so counts above 255 do not fit.
    producer->type = (uint8_t)expr_list_count(lvalues);
    tree_node* n = new_node();
    n->kind = NODE_LVALUE_LIST;
    n->l.expr = producer;
    n->r.expr = lvalues->r.expr;   // the elements, last written first
    n->type = TYPE_NUMBER;
    return n;
}

tree_node* make_parse_command(tree_node* s, tree_node* env, tree_node* pattern, tree_node* lvalues) {
    // The three operands are spread over two nodes, s in the outer and the other two in the inner
    // one. The lvalue count goes into the inner node's type field, as in make_sscanf.
    tree_node* inner = make_binary_node(OP_PARSE_COMMAND, env, pattern, 0);
    inner->kind = NODE_BINARY_COUNT;
    inner->type = (uint8_t)expr_list_count(lvalues);
    tree_node* producer = new_node();
    producer->kind = NODE_TERNARY_COUNT;
    producer->l.expr = s;
    producer->r.expr = inner;
    tree_node* n = new_node();
    n->kind = NODE_LVALUE_LIST;
    n->l.expr = producer;
    n->r.expr = lvalues->r.expr;   // the elements, last written first
    n->type = TYPE_NUMBER;
    return n;
}

// ---------------------------------------------------------------------
// Case labels.

int32_t fold_case_binary(int32_t a, int32_t b, int op) {
    // Operators arrive partly as characters and partly as opcodes. The same wrapping helpers are
    // used as for ordinary constants, so a case label has the same value as that expression
    // elsewhere. An unknown operator yields a.
    switch (op) {
    case '|': return a | b;
    case '^': return a ^ b;
    case '&': return a & b;
    case OP_EQ: return a == b;
    case OP_NE: return a != b;
    case OP_LT: return a < b;
    case OP_LE: return a <= b;
    case OP_GE: return a >= b;
    case OP_GT: return a > b;
    case OP_LSH: return shift_left(a, b);
    case OP_RSH: return shift_right(a, b);
    case '+': return wrap_add(a, b);
    case '-': return wrap_sub(a, b);
    case '*': return wrap_mul(a, b);
    case '%':
        // After the error the left operand serves as the value, so that the label can still be
        // processed. The division below does the same.
        if (b == 0) {
            yyerror("Modulo by zero");
            return a;
        }
        return safe_mod(a, b);
    case '/':
        if (b == 0) {
            yyerror("Division by zero");
            return a;
        }
        return safe_div(a, b);
    }
    return a;
}

// ---------------------------------------------------------------------
// Function bodies.

tree_node* append_return(tree_node* body) {
    tree_node* ret = new_node();
    ret->kind = NODE_RETURN;
    // A null operand marks a return without a value.
    ret->r.expr = nullptr;
    if (!body)
        return ret;
    if (body->kind == NODE_RETURN)
        return body;
    // Only the last statement is examined. A body ending in an if whose arms both return still
    // gets a return added, which does no harm as it is not reached.
    if (body->kind == NODE_SEQUENCE && body->r.expr && body->r.expr->kind == NODE_RETURN)
        return body;
    return make_sequence_node(body, ret);
}
