// compiler/generate.cpp - the generator's entry points, the loop-test and
// switch-label preparation the parser calls, and the last-use optimizer.
//
// The optimizer walks a function body in the order its code will be
// emitted and remembers, per local, the last plain read that nothing has
// used the local after; such reads become `transfer_local`, which moves the
// value instead of copying it.  Reads inside loops and conditional parts
// never qualify: the code may run again, or not at all.
#include "compiler/generate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "compiler/icode.h"
#include "compiler/trees.h"
#include "vm/opcodes.h"

// ---------------------------------------------------------------------------
// Entry points.

int generate(tree_node* node) {
    // With errors counted, 0 comes back in place of an address and no code position moves.
    if (num_parse_error > 0)
        return 0;
    // Read before the walk moves the position, so the caller gets the address of the tree's first
    // byte.
    int start = code_position();
    i_generate_node(node);
    free_tree();
    return start;
}

namespace {

// Indexed by local slot: the node of the latest straight-line read that may still prove to be the
// last use, or null when there is none. The nodes belong to the tree; the vector only points at
// them.
std::vector<tree_node*> last_local_refs;
// Explicit stack of the long-chain walks (see optimize), shared by nested walks.
std::vector<tree_node*> walk_stack;
// Bounds last_local_refs. Slot numbers outside 0..optimizer_num_locals-1 are ignored by every
// function that indexes the vector.
int optimizer_num_locals = 0;
// Holds the OPT_IN_ bits of the enclosing constructs. Zero means the code being walked runs
// exactly once when its surrounding body is run through, the one state in which a read can be
// recorded or converted.
int optimizer_state = 0;

constexpr int OPT_IN_LOOP = 0x1;
constexpr int OPT_IN_COND = 0x2;

// Called for a use that is not a recordable read. A read remembered earlier is then no longer the
// last use and has to stay a copying read.
void cancel_local(int k) {
    if (k >= 0 && k < optimizer_num_locals)
        last_local_refs[k] = nullptr;
}

bool optimizer_gave_up_early();

// Called when slot k is about to be overwritten: the old value dies there, so the remembered read
// was its last use and may move it. For x = x + 1 the read of x on the right becomes
// transfer_local. Inside a loop or condition nothing is converted, since the store may not happen.
void transfer_pending(int k) {
    if (optimizer_state == 0 && !optimizer_gave_up_early() && k >= 0 && k < optimizer_num_locals && last_local_refs[k]) {
        last_local_refs[k]->v.number = OP_TRANSFER_LOCAL;
        last_local_refs[k] = nullptr;
    }
}

void optimize(tree_node* node);

// Argument lists are circular: the head's r link leads to the first element and the last element
// links back to the head, which is where the walk stops.
void optimize_list(tree_node* list) {
    if (!list)
        return;
    for (tree_node* e = list->r.expr; e && e != list; e = e->r.expr)
        optimize(e->v.expr);
}

// Bits accumulate over nesting, so an if inside a loop is walked with both set. Restoring the
// saved value, not clearing the bit, keeps the outer construct's state intact.
void optimize_with(int bit, tree_node* node) {
    int saved = optimizer_state;
    optimizer_state |= bit;
    optimize(node);
    optimizer_state = saved;
}

void optimize_opcode_byte(int op, int k) {
    if (op == OP_LOCAL) {
        if (k < 0 || k >= optimizer_num_locals)
            return;
        if (optimizer_state == 0)
            return;   // recorded by the caller, which holds the node
        // A read in a loop or conditional part still counts as a later use, so it discards the
        // earlier candidate without becoming one itself.
        last_local_refs[k] = nullptr;
    } else if (op == OP_LOCAL_LVALUE || op == OP_LOOP_INCR || op == OP_WHILE_DEC) {
        // These opcodes work on the variable in its slot, so a value moved out by an earlier read
        // would be missed here.
        cancel_local(k);
    }
}

bool is_local_lvalue(tree_node* n) {
    return n && n->kind == NODE_OPCODE_BYTE && n->v.number == OP_LOCAL_LVALUE;
}

int optimize_depth = 0;
// Stays set until the next optimize_last_uses call, so neither transfer_pending nor the final pass
// converts anything once a subtree was left unwalked: it may hold uses nobody saw.
bool optimizer_gave_up = false;
bool optimizer_gave_up_early() { return optimizer_gave_up; }

// Visits nodes in the order i_generate_node emits them. That match is what makes "last seen" mean
// "last executed"; a change of operand order in the generator needs the same change here.
void optimize(tree_node* node) {
    if (!node)
        return;
    // Past the depth the generator refuses the optimizer stops too, and
    // changes nothing more (the compilation fails in the generator).
    struct depth_guard {
        // Counting in a constructor and destructor keeps the depth balanced on every way out of
        // the function.
        depth_guard() { ++optimize_depth; }
        ~depth_guard() { --optimize_depth; }
    } guard;
    if (optimize_depth > MAX_TREE_DEPTH) {
        optimizer_gave_up = true;
        return;
    }
    switch (node->kind) {
    case NODE_OPCODE_BYTE:
        // A second straight-line read of the same slot simply replaces the first. With reads at
        // nodes A and then B, A stays a plain local and B is the candidate.
        if (node->v.number == OP_LOCAL && optimizer_state == 0 && node->l.number >= 0 &&
            node->l.number < optimizer_num_locals)
            last_local_refs[node->l.number] = node;
        else
            optimize_opcode_byte(node->v.number, node->l.number);
        break;
    case NODE_LOOP_TEST:
        cancel_local(node->l.number);
        // With OP_LOOP_COND_LOCAL the r field is a second slot; with OP_LOOP_COND_NUMBER it is the
        // constant compared against and must not be taken for a slot.
        if (node->v.number == OP_LOOP_COND_LOCAL)
            cancel_local(node->r.number);
        break;
    case NODE_UNARY_BYTE:
        // The stored value is computed before the store, so its reads are recorded before
        // transfer_pending looks for one.
        optimize(node->r.expr);
        if (node->v.number == OP_VOID_ASSIGN_LOCAL)
            transfer_pending(node->l.number);
        else
            optimize_opcode_byte(node->v.number, node->l.number);
        break;
    case NODE_BINARY: {
        // Down the left operands without recursion (long chains).
        size_t base = walk_stack.size();
        // The node itself matches, so at least one entry is pushed and back() below is valid. For
        // a + b + c the stack holds the outer node, then the inner one; a, b and c are visited in
        // that order.
        for (tree_node* n = node; n && n->kind == NODE_BINARY; n = n->l.expr)
            walk_stack.push_back(n);
        optimize(walk_stack.back()->l.expr);
        while (walk_stack.size() > base) {
            tree_node* n = walk_stack.back();
            walk_stack.pop_back();
            // The value, in the left operand, has been walked by now. The target's pending read
            // must be converted before the lvalue itself is walked, because that walk cancels the
            // slot.
            if (n->v.number == OP_ASSIGN && is_local_lvalue(n->r.expr))
                transfer_pending(n->r.expr->l.number);
            optimize(n->r.expr);
        }
        break;
    }
    case NODE_RETURN:
    case NODE_UNARY:
        optimize(node->r.expr);
        break;
    case NODE_SEQUENCE: {
        size_t base = walk_stack.size();
        walk_stack.push_back(node);
        while (walk_stack.size() > base) {
            tree_node* n = walk_stack.back();
            walk_stack.pop_back();
            if (n && n->kind == NODE_SEQUENCE) {
                // The right half goes on first so that the left one is popped, and walked, first.
                walk_stack.push_back(n->r.expr);
                walk_stack.push_back(n->l.expr);
            } else {
                optimize(n);
            }
        }
        break;
    }
    case NODE_BINARY_COUNT:
        optimize(node->l.expr);
        optimize(node->r.expr);
        break;
    case NODE_TERNARY:
    case NODE_TERNARY_COUNT:
        optimize(node->l.expr);
        if (node->r.expr) {
            // The second and third operands hang off the node in r. All three are emitted one
            // after another without a branch, so the state does not change.
            optimize(node->r.expr->l.expr);
            optimize(node->r.expr->r.expr);
        }
        break;
    case NODE_LOOP:
        // Body, then step, then test, as generate_loop lays them out. A use in here also cancels a
        // read remembered from before the loop.
        optimize_with(OPT_IN_LOOP, node->v.expr);
        optimize_with(OPT_IN_LOOP, node->l.expr);
        optimize_with(OPT_IN_LOOP, node->r.expr);
        break;
    case NODE_IF:
        // The condition is evaluated whichever way the branch goes, so its reads can still
        // qualify; those in the two branches cannot.
        optimize(node->v.expr);
        optimize_with(OPT_IN_COND, node->l.expr);
        optimize_with(OPT_IN_COND, node->r.expr);
        break;
    case NODE_AND_OR:
    case NODE_AND_OR_CHAIN: {
        size_t base = walk_stack.size();
        walk_stack.push_back(node);
        for (tree_node* n = node->l.expr; n && n->kind == NODE_AND_OR_CHAIN; n = n->l.expr)
            walk_stack.push_back(n);
        // In a && b && c only a is sure to run. It is walked in the current state, while b and c
        // are walked as conditional.
        optimize(walk_stack.back()->l.expr);
        while (walk_stack.size() > base) {
            tree_node* n = walk_stack.back();
            walk_stack.pop_back();
            optimize_with(OPT_IN_COND, n->r.expr);
        }
        break;
    }
    case NODE_SWITCH_RANGES:
    case NODE_SWITCH_STRINGS:
    case NODE_SWITCH_DIRECT:
    case NODE_SWITCH_NUMBERS:
        // The switch value is computed once ahead of the jump, but which part of the body runs
        // depends on it.
        optimize(node->l.expr);
        optimize_with(OPT_IN_COND, node->r.expr);
        break;
    case NODE_CATCH:
    case NODE_TIME_EXPRESSION:
        // An error can leave a catch body half done, so its reads must not count as certain to
        // run.
        optimize_with(OPT_IN_COND, node->r.expr);
        break;
    case NODE_CALL:
    case NODE_INHERITED_CALL:
    case NODE_EFUN_CALL:
    case NODE_AGGREGATE:
        optimize_list(node->r.expr);
        break;
    case NODE_FUNCTION_POINTER:
        // Walks the bound arguments alone. The pointer's own expression in l is code run at a
        // later call with a frame of its own.
        optimize_list(node->r.expr);
        break;
    case NODE_FOREACH_HEADER:
        optimize(node->v.expr);
        optimize(node->l.expr);
        optimize(node->r.expr);
        break;
    case NODE_LVALUE_LIST:
        optimize(node->l.expr);
        // Unlike argument lists this chain ends in null.
        for (tree_node* e = node->r.expr; e; e = e->r.expr)
            optimize(e->v.expr);
        break;
    default:
        break;   // constants, parameters, jumps, labels, anonymous functions
    }
}

}  // namespace

// Works on one body at a time, as slot numbers mean nothing across functions. Opcodes are
// rewritten in the tree, so it has to run before the body is generated.
void optimize_last_uses(tree_node* body, int num_local_slots) {
    optimizer_num_locals = num_local_slots > 0 ? num_local_slots : 0;
    last_local_refs.assign(static_cast<size_t>(optimizer_num_locals), nullptr);
    optimizer_state = 0;
    optimizer_gave_up = false;
    optimize(body);
    // Whatever is still remembered at the end of the body had no use after it.
    for (tree_node* n : last_local_refs)
        if (n && !optimizer_gave_up)
            n->v.number = OP_TRANSFER_LOCAL;
    // The pointers are dropped because the nodes do not outlive generation of the tree.
    last_local_refs.clear();
    optimizer_num_locals = 0;
}

int generate_function(tree_node* body, int num_local_slots) {
    if (pragma_optimize() && num_parse_error == 0)
        optimize_last_uses(body, num_local_slots);
    return generate(body);
}

// ---------------------------------------------------------------------------
// Loop tests.

tree_node* optimize_loop_test(tree_node* cond) {
    // A missing condition is passed on as null; generate_loop takes that for an endless loop.
    if (!cond)
        return cond;
    if (cond->kind == NODE_BINARY && cond->v.number == OP_LT) {
        tree_node* a = cond->l.expr;
        tree_node* b = cond->r.expr;
        // Only a local on the left is fused. For i < 10 with i in slot 2 the new node has l = 2
        // and r = 10; 10 > i or i < f() is returned unchanged.
        if (a && a->kind == NODE_OPCODE_BYTE && a->v.number == OP_LOCAL && b) {
            if (b->kind == NODE_OPCODE_BYTE && b->v.number == OP_LOCAL) {
                tree_node* t = new_node();
                t->kind = NODE_LOOP_TEST;
                t->v.number = OP_LOOP_COND_LOCAL;
                t->l.number = a->l.number;
                t->r.number = b->l.number;
                t->type = cond->type;
                return t;
            }
            if (b->kind == NODE_NUMBER) {
                tree_node* t = new_node();
                t->kind = NODE_LOOP_TEST;
                t->v.number = OP_LOOP_COND_NUMBER;
                t->l.number = a->l.number;
                t->r.number = b->v.number;
                t->type = cond->type;
                return t;
            }
        }
        return cond;
    }
    // The decrement, the test and the jump become one instruction: generate_conditional_branch
    // recognises OP_WHILE_DEC and lets the loop add just the offset.
    if (cond->kind == NODE_UNARY && cond->v.number == OP_POST_DEC && cond->r.expr &&
        cond->r.expr->kind == NODE_OPCODE_BYTE && cond->r.expr->v.number == OP_LOCAL_LVALUE) {
        tree_node* t = new_node();
        t->kind = NODE_OPCODE_BYTE;
        t->v.number = OP_WHILE_DEC;
        t->l.number = cond->r.expr->l.number;
        t->type = cond->type;
        return t;
    }
    return cond;
}

// ---------------------------------------------------------------------------
// Switch labels.

namespace {

// Label order: the default label first; then by value as signed 32 bits (a
// range by its lower bound); in a string switch the number label 0 first and
// the strings in the byte order the interpreter searches them in.
bool case_less(tree_node* a, tree_node* b, bool strings) {
    // Two defaults compare as equal, which keeps this a strict ordering as std::stable_sort
    // requires.
    bool da = a->kind == NODE_DEFAULT, db = b->kind == NODE_DEFAULT;
    if (da || db)
        return da && !db;
    if (!strings)
        return a->r.number < b->r.number;
    // Two number labels in a string switch likewise compare as equal; neither is looked up as a
    // string.
    bool sa = a->kind == NODE_CASE_STRING, sb = b->kind == NODE_CASE_STRING;
    if (!sa || !sb)
        return !sa && sb;
    return switch_string_order(prog_string(a->r.number), prog_string(b->r.number)) < 0;
}

// Text "file:line" (or "line N") of an absolute line.
std::string label_place(int absolute_line) {
    int remaining = absolute_line;
    const uint16_t* seg = area_items<uint16_t>(A_FILE_INFO);
    int nseg = area_count<uint16_t>(A_FILE_INFO) / 2;
    int i = 0;
    for (; i < nseg && seg[2 * i] < remaining; i++)
        remaining -= seg[2 * i];
    char buf[64];
    // The line lies past the recorded segments, so no file can be named.
    if (i >= nseg) {
        std::snprintf(buf, sizeof buf, "line %d", absolute_line);
        return buf;
    }
    int file = seg[2 * i + 1];
    for (int j = 0; j < i; j++)
        if (seg[2 * j + 1] == file)
            remaining += seg[2 * j];
    // File ids are string index plus one, which leaves 0 for "no file".
    char* name = file > 0 ? prog_string(file - 1) : nullptr;
    if (!name) {
        std::snprintf(buf, sizeof buf, "line %d", remaining);
        return buf;
    }
    std::snprintf(buf, sizeof buf, ":%d", remaining);
    return std::string(name) + buf;
}

}  // namespace

void prepare_cases(tree_node* sw, int start) {
    tree_node** base = area_items<tree_node*>(A_CASES);
    int end = area_count<tree_node*>(A_CASES);
    // Without labels there is nothing to sort, and labels[0] below would not exist.
    if (start >= end) {
        sw->v.expr = nullptr;
        mem_block[A_CASES].current_size = static_cast<size_t>(start) * sizeof(tree_node*);
        return;
    }
    bool strings = sw->kind == NODE_SWITCH_STRINGS;
    // Works on a copy; area entries below start are left as they are, and the area is cut back to
    // them at the end.
    std::vector<tree_node*> labels(base + start, base + end);
    std::stable_sort(labels.begin(), labels.end(),
                     [strings](tree_node* a, tree_node* b) { return case_less(a, b, strings); });

    tree_node* head = nullptr;
    tree_node** link = &head;
    size_t i = 0;
    // The sort put the default first, and generate_switch looks for it only at the head of the
    // list.
    if (labels[0]->kind == NODE_DEFAULT) {
        head = labels[0];
        head->l.expr = nullptr;
        link = &head->l.expr;
        i = 1;
    }
    bool direct = true;
    bool have_prev = false;
    // Kept in 64 bits so that highest + 1 cannot overflow after a label of 2147483647.
    int64_t highest = 0;
    tree_node* prev = nullptr;
    for (; i < labels.size(); i++) {
        tree_node* c = labels[i];
        *link = c;
        // Clears any old link, so the last label ends the list.
        c->l.expr = nullptr;
        link = &c->l.expr;
        if (strings)
            continue;
        int64_t value = c->r.number;
        bool is_range = c->kind == NODE_CASE_NUMBER && c->v.expr;
        int64_t top = is_range ? c->v.expr->r.number : value;
        if (have_prev) {
            // A direct table needs single values in steps of one: 3, 4, 5 qualify, while 3, 5 or
            // any range does not.
            if (is_range || value != highest + 1)
                direct = false;
            // Labels come in ascending order, so one starting at or below the highest value
            // covered so far overlaps: after 1..5, a label 3 is caught because 3 <= 5.
            if (sw->kind == NODE_SWITCH_RANGES && value <= highest) {
                close_line_segment();
                std::string msg = "Overlapping cases: " + label_place(c->line) + " and " +
                                  label_place(prev->line) + ".";
                yyerror(msg.c_str());
            }
        } else if (is_range) {
            direct = false;
        }
        // A range lying inside an earlier, wider one must not lower the mark.
        if (!have_prev || top > highest)
            highest = top;
        have_prev = true;
        prev = c;
    }
    // One lone number label also qualifies; a switch with just a default keeps its kind.
    if (sw->kind == NODE_SWITCH_NUMBERS && direct && have_prev)
        sw->kind = NODE_SWITCH_DIRECT;
    sw->v.expr = head;
    mem_block[A_CASES].current_size = static_cast<size_t>(start) * sizeof(tree_node*);
}
