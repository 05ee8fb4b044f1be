// compiler/icode.cpp - emitting bytecode for syntax-tree nodes.
//
// Code goes to area 0 at `prog_code`.  Runs of small constants, globals and
// locals are packed into one `push` instruction: the first item is emitted
// in its ordinary short form and rewritten in place when a second one
// follows directly.  Forward branches wait on a stack for their target;
// break, continue and switch-break jumps wait on three lists threaded
// through their jump nodes.  Offsets are 16 bits; one that does not fit is
// reported as "branch limit exceeded" and its low bits are written anyway.
#include "compiler/icode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "values/program.h"
#include "compiler/generate.h"
#include "compiler/trees.h"
#include "base/fatal.h"
#include "vm/opcodes.h"

// The write position in area 0 and at the same time the length of the code so far. The area's
// current_size does not follow it during generation; i_generate_final_program copies it there at
// the end.
int prog_code = 0;
int line_being_generated = 0;
// Number of foreach loops open around the node being generated. A return uses it to leave each of
// them first.
int foreach_depth = 0;
// Number of values bound to the functional being generated. They fill the first slots of its
// frame, so parameter numbers are shifted up by this amount.
int current_num_values = 0;

namespace {

int push_state = 0;   // items in the open run of small pushes
int push_start = 0;   // position of the run's first instruction, then of its count byte
// Code position up to which line records have been written; the bytes after it belong to
// line_being_generated.
int last_size_generated = 0;

// Positions of forward offsets waiting for their target; kept across
// compilations (it only ever holds positions of the running one).
std::vector<int> forward_branches;

// Jump nodes waiting for a target: [0] break, [1] continue, [2] switch break.
tree_node* branch_list[3];

// The pointer is good only until the area grows, since ensure_code_room may move the block. Keep
// positions, not pointers, across anything that emits code.
unsigned char* code_at(int pos) {
    return reinterpret_cast<unsigned char*>(mem_block[A_PROGRAM].block) + pos;
}

// Doubles the capacity until the next n bytes fit, starting from 4096 for an empty area. Running
// out of memory is fatal, so callers need no check.
void ensure_code_room(int n) {
    mem_area& a = mem_block[A_PROGRAM];
    size_t need = static_cast<size_t>(prog_code) + n;
    if (need <= a.max_size)
        return;
    size_t cap = a.max_size ? a.max_size : 4096;
    while (cap < need)
        cap *= 2;
    char* p = static_cast<char*>(std::realloc(a.block, cap));
    if (!p)
        fatal("Out of memory while generating code.\n");
    a.block = p;
    a.max_size = cap;
}

// Locals, arguments and captured values are addressed by one byte.
void report_slot_limit(const char* what) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Too many arguments, captured values and locals in %s (at most %u)",
                  what, PROG_MAX_FRAME_SLOTS - 1);
    yyerror(buf);
}

void report_branch_limit(const char* construct) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "branch limit exceeded in %s, near line %i", construct,
                  line_being_generated);
    yyerror(buf);
}

}  // namespace

// ---------------------------------------------------------------------------
// Emission primitives.

int code_position() { return prog_code; }

void ins_byte(uint8_t b) {
    ensure_code_room(1);
    *code_at(prog_code++) = b;
}

// Multi-byte operands are written low byte first: 0x1234 becomes 0x34, 0x12.
void ins_short(uint16_t s) {
    ensure_code_room(2);
    unsigned char* p = code_at(prog_code);
    p[0] = static_cast<unsigned char>(s);
    p[1] = static_cast<unsigned char>(s >> 8);
    prog_code += 2;
}

void ins_int(uint32_t i) {
    ensure_code_room(4);
    unsigned char* p = code_at(prog_code);
    for (int k = 0; k < 4; k++)
        p[k] = static_cast<unsigned char>(i >> (8 * k));
    prog_code += 4;
}

void upd_byte(int pos, uint8_t b) { *code_at(pos) = b; }

// Overwrites an operand reserved earlier without moving prog_code. An offset that is too large
// counts as a compile error, yet the low 16 bits are still stored so that generation can run on.
void upd_short(int pos, int value, const char* construct) {
    if (value > 0xffff)
        report_branch_limit(construct);
    unsigned char* p = code_at(pos);
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

// For backward jumps, whose distance is already known when the operand is written and needs no
// later patch.
void ins_rel_short(int value) {
    if (value > 0xffff)
        report_branch_limit("loop");
    ins_short(static_cast<uint16_t>(value));
}

// ---------------------------------------------------------------------------
// Small pushes.

void end_pushes() {
    // A lone item stays in its ordinary short form and has no count byte, so only runs of two or
    // more are patched. Any position that can be jumped to must come after this call, because a
    // later push would otherwise join the run before it and be skipped or decoded wrongly.
    if (push_state > 1)
        upd_byte(push_start, static_cast<uint8_t>(push_state));
    push_state = 0;
}

// Emits a small push of (kind, value) when the value fits the packed form;
// returns false (emitting nothing) when the caller must use the long form.
static bool try_to_push(int kind, int value) {
    if (push_state) {
        // The packed form leaves six bits for the value, so 64 and above end the run and go to the
        // caller's long form.
        if (value < 0 || value >= 64) {
            end_pushes();
            return false;
        }
        // Two constants 5 and 7 show the rewrite. The first is emitted as OP_BYTE 5; when 7
        // arrives, the code is cut back to push_start and becomes OP_PUSH, a count byte of 0, the
        // item for 5 and then the item for 7. end_pushes fills in the count of 2. From here on
        // push_start names the count byte.
        if (push_state == 1) {
            // Rewrite the run's first instruction into a `push` item.
            unsigned char* first = code_at(push_start);
            int item;
            switch (first[0]) {
            case OP_BYTE: item = PUSH_NUMBER + first[1]; break;
            case OP_SHORT_STRING: item = PUSH_STRING + first[1]; break;
            case OP_CONST0: item = PUSH_NUMBER; break;
            case OP_CONST1: item = PUSH_NUMBER + 1; break;
            case OP_LOCAL: item = PUSH_LOCAL + first[1]; break;
            default: item = PUSH_GLOBAL + first[1]; break;   // OP_GLOBAL
            }
            prog_code = push_start;
            ins_byte(OP_PUSH);
            push_start = prog_code;
            ins_byte(0);
            ins_byte(static_cast<uint8_t>(item));
        }
        push_state++;
        ins_byte(static_cast<uint8_t>(kind + value));
        // The count is a single byte, so a full run is closed at 255 items and the next push
        // starts a new one.
        if (push_state == 255)
            end_pushes();
        return true;
    }
    if (value < 0 || value >= 64)
        return false;
    push_start = prog_code;
    push_state = 1;
    switch (kind) {
    case PUSH_STRING:
        ins_byte(OP_SHORT_STRING);
        ins_byte(static_cast<uint8_t>(value));
        break;
    case PUSH_NUMBER:
        if (value == 0) {
            ins_byte(OP_CONST0);
        } else if (value == 1) {
            ins_byte(OP_CONST1);
        } else {
            ins_byte(OP_BYTE);
            ins_byte(static_cast<uint8_t>(value));
        }
        break;
    case PUSH_GLOBAL:
        ins_byte(OP_GLOBAL);
        ins_byte(static_cast<uint8_t>(value));
        break;
    default:
        ins_byte(OP_LOCAL);
        ins_byte(static_cast<uint8_t>(value));
        break;
    }
    return true;
}

// An opcode that is not a small push.
static void emit_op(int op) {
    end_pushes();
    ins_byte(static_cast<uint8_t>(op));
}

// ---------------------------------------------------------------------------
// Line records and segments.

void switch_to_line(int line) {
    // Writes records for the code emitted since the last call under the old line number, then
    // makes the new line current. Nothing is recorded when no code was added, so several line
    // changes in a row leave no empty records.
    int n = prog_code - last_size_generated;
    if (n > 0) {
        last_size_generated = prog_code;
        // The length field is one byte, so long stretches are split: 300 bytes give a record of
        // 255 and one of 45, both for the same line.
        while (n >= 256) {
            unsigned char rec[3] = {255, static_cast<unsigned char>(line_being_generated),
                                    static_cast<unsigned char>(line_being_generated >> 8)};
            add_to_mem_block(A_LINENUMBERS, rec, 3);
            n -= 255;
        }
        unsigned char rec[3] = {static_cast<unsigned char>(n),
                                static_cast<unsigned char>(line_being_generated),
                                static_cast<unsigned char>(line_being_generated >> 8)};
        add_to_mem_block(A_LINENUMBERS, rec, 3);
    }
    line_being_generated = line & 0xffff;
}

// Each record is a line count followed by a file id, 16 bits each. The result is the size of the
// area in bytes after the addition.
int save_file_info(int file_id, int lines) {
    uint16_t seg[2] = {static_cast<uint16_t>(lines), static_cast<uint16_t>(file_id)};
    add_to_mem_block(A_FILE_INFO, seg, sizeof seg);
    return static_cast<int>(mem_block[A_FILE_INFO].current_size);
}

// ---------------------------------------------------------------------------
// Branches.

static void i_generate_forward_branch(int op) {
    // The operand is reserved as 0 and its position stacked. Each call needs a matching
    // i_update_forward_branch; since the stack serves the newest branch first, constructs must
    // nest properly.
    emit_op(op);
    forward_branches.push_back(prog_code);
    ins_short(0);
}

static void i_update_forward_branch(const char* construct) {
    end_pushes();
    int pos = forward_branches.back();
    forward_branches.pop_back();
    // Forward offsets are counted from the operand's own position, not from the opcode or the next
    // instruction. An operand at 100 whose target is 120 holds 20.
    upd_short(pos, prog_code - pos, construct);
}

// Patches the newest forward branch and every and/or chain node reached
// through the l links of `chain`, whose placeholder opcodes become `op`.
static void i_update_forward_branch_links(int op, tree_node* chain) {
    i_update_forward_branch("&& or ||");
    for (tree_node* n = chain; n && n->kind == NODE_AND_OR_CHAIN; n = n->l.expr) {
        // The chain node's v.number was set by generate_left_spine to the position of its operand,
        // so the opcode to replace lies one byte before it. All links of the chain end up at the
        // same target.
        int pos = n->v.number;
        upd_byte(pos - 1, static_cast<uint8_t>(op));
        upd_short(pos, prog_code - pos, "&& or ||");
    }
}

// Ends the first arm with a jump over the second, then points the waiting condition branch just
// behind that jump. The new jump takes the old one's place on the stack, so one
// i_update_forward_branch closes the if with or without an else.
static void i_generate_else() {
    emit_op(OP_BRANCH);
    int pos = prog_code;
    ins_short(0);
    int old = forward_branches.back();
    forward_branches.back() = pos;
    upd_short(old, prog_code - old, "if");
}

// Sends the jumps on one list to the current position. The link is v.expr and the operand position
// l.number, both set when the NODE_JUMP was generated.
static void i_update_branch_list(tree_node* list, const char* construct) {
    end_pushes();
    for (tree_node* n = list; n; n = n->v.expr)
        upd_short(n->l.number, prog_code - n->l.number, construct);
}

// Takes the result of generate_conditional_branch: 0 emits nothing and lets the loop fall through,
// while OP_WHILE_DEC has already been emitted and needs only its offset. The distance runs from
// the operand back to the target.
static void i_branch_backwards(int op, int target) {
    end_pushes();
    if (!op)
        return;
    if (op != OP_WHILE_DEC)
        ins_byte(static_cast<uint8_t>(op));
    ins_rel_short(prog_code - target);
}

// ---------------------------------------------------------------------------
// Constants.

static void generate_number(int32_t n) {
    // Picks the shortest form that holds the number: 7 can join a push run, 200 is OP_BYTE, -5 is
    // OP_NBYTE with 5, 1000 is OP_SHORT_INT and 100000 is OP_NUMBER with four bytes.
    if (n >= 0 && n < 64 && try_to_push(PUSH_NUMBER, n))
        return;
    if (n >= 0 && n <= 255) {
        emit_op(OP_BYTE);
        ins_byte(static_cast<uint8_t>(n));
    } else if (n < 0 && n >= -255) {
        emit_op(OP_NBYTE);
        ins_byte(static_cast<uint8_t>(-n));
    } else if (n >= -32768 && n <= 32767) {
        emit_op(OP_SHORT_INT);
        ins_short(static_cast<uint16_t>(n));
    } else {
        emit_op(OP_NUMBER);
        ins_int(static_cast<uint32_t>(n));
    }
}

// The index refers to the program's string table. Up to 63 it can be packed, up to 255 it takes
// one byte, and above that two.
static void generate_string(int index) {
    if (try_to_push(PUSH_STRING, index))
        return;
    if (index < 256) {
        emit_op(OP_SHORT_STRING);
        ins_byte(static_cast<uint8_t>(index));
    } else {
        emit_op(OP_STRING);
        ins_short(static_cast<uint16_t>(index));
    }
}

// `local` and `global` reads go through the packer; other byte opcodes not.
static void generate_opcode_byte(int op, int byte) {
    if (op == OP_LOCAL && try_to_push(PUSH_LOCAL, byte))
        return;
    if (op == OP_GLOBAL && try_to_push(PUSH_GLOBAL, byte))
        return;
    emit_op(op);
    ins_byte(static_cast<uint8_t>(byte));
}

// ---------------------------------------------------------------------------
// Lists and calls.

static int list_count(tree_node* list) { return list ? list->v.number : 0; }

static void generate_expr_list(tree_node* list) {
    if (!list || list->v.number == 0)
        return;
    int n = 0, spread = 0;
    for (tree_node* e = list->r.expr; e && e != list; e = e->r.expr) {
        i_generate_node(e->v.expr);
        n++;
        if (e->type & LIST_ELEMENT_SPREAD)
            spread++;
    }
    // Spreads are expanded only after the whole list is on the stack, so evaluating a later
    // argument is not disturbed by an earlier expansion.
    if (!spread)
        return;
    int i = 0;
    for (tree_node* e = list->r.expr; e && e != list; e = e->r.expr, i++) {
        if (e->type & LIST_ELEMENT_SPREAD) {
            emit_op(OP_EXPAND_VARARGS);
            // The operand is the element's depth below the top of the stack. In f(a, b..., c) the
            // spread is element 1 of 3 and gets 1. Going from the first element to the last
            // matters: an expansion leaves the depth of the elements above it unchanged, but would
            // shift those below.
            ins_byte(static_cast<uint8_t>(n - 1 - i));
        }
    }
}

static void generate_efun_call(tree_node* node) {
    generate_expr_list(node->r.expr);
    int code = node->v.number & ~EFUN_PUSHES_ZERO;
    int argc = node->l.number;
    end_pushes();
    // Codes up to 224 are opcodes of their own. Higher ones need a prefix and are stored less 225,
    // so code 230 with two arguments is OP_CALL_EFUN0 + 2 followed by 5. Efuns with unlimited
    // arguments take the form with an explicit count byte even for a few arguments.
    if (code <= 224) {
        ins_byte(static_cast<uint8_t>(code));
    } else if (argc <= 3 && efun_max_args(code) != -1) {
        ins_byte(static_cast<uint8_t>(OP_CALL_EFUN0 + argc));
        ins_byte(static_cast<uint8_t>(code - 225));
    } else {
        ins_byte(OP_CALL_EFUNV);
        ins_byte(static_cast<uint8_t>(argc));
        ins_byte(static_cast<uint8_t>(code - 225));
    }
    if (node->v.number & EFUN_PUSHES_ZERO)
        ins_byte(OP_CONST0);
}

// ---------------------------------------------------------------------------
// Conditions.

static bool is_opcode_node(tree_node* n, int op) {
    return n && n->kind == NODE_UNARY && n->v.number == op;
}

static bool is_number_node(tree_node* n, int32_t value) {
    return n && n->kind == NODE_NUMBER && n->v.number == value;
}

// Emits the condition and a forward branch taken when it is false (or,
// inverted, when it is true).
static void i_generate_if_branch(tree_node* cond, bool inverted) {
    // Each ! is dropped and the sense of the branch flipped instead, so !!x tests x just as x does
    // and no OP_NOT is emitted.
    while (is_opcode_node(cond, OP_NOT)) {
        cond = cond->r.expr;
        inverted = !inverted;
    }
    if (cond && cond->kind == NODE_BINARY) {
        // A compare-and-branch instruction where one fits; the other
        // comparisons compute their value and test it.
        int direct = -1;
        // The branch skips the body, so the opposite comparison is used: if (a < b) emits
        // OP_BRANCH_GE. With !(a <= b) the body is skipped when a <= b holds, hence OP_BRANCH_LE.
        // A -1 marks the cases without a fitting instruction, which fall back to testing the
        // computed value.
        switch (cond->v.number) {
        case OP_EQ: direct = inverted ? OP_BRANCH_EQ : OP_BRANCH_NE; break;
        case OP_NE: direct = inverted ? OP_BRANCH_NE : OP_BRANCH_EQ; break;
        case OP_LT: direct = inverted ? -1 : OP_BRANCH_GE; break;
        case OP_GT: direct = inverted ? -1 : OP_BRANCH_LE; break;
        case OP_LE: direct = inverted ? OP_BRANCH_LE : -1; break;
        case OP_GE: direct = inverted ? OP_BRANCH_GE : -1; break;
        default: break;
        }
        if (direct >= 0) {
            // The direct path never passes the comparison node itself to i_generate_node, so its
            // line change has to be made here.
            if (cond->line && cond->line != line_being_generated)
                switch_to_line(cond->line);
            i_generate_node(cond->l.expr);
            i_generate_node(cond->r.expr);
            i_generate_forward_branch(direct);
            return;
        }
    }
    i_generate_node(cond);
    i_generate_forward_branch(inverted ? OP_BRANCH_WHEN_NON_ZERO : OP_BRANCH_WHEN_ZERO);
}

// Emits a loop condition and returns the backward branch that is taken
// when it holds: 0 for none (the loop ends), or OP_WHILE_DEC for the offset
// alone.
static int generate_conditional_branch(tree_node* cond) {
    // A comparison with 0 through != adds nothing to a truth test, so while (x != 0) is generated
    // like while (x).
    if (cond && cond->kind == NODE_BINARY && cond->v.number == OP_NE) {
        if (is_number_node(cond->r.expr, 0))
            cond = cond->l.expr;
        else if (is_number_node(cond->l.expr, 0))
            cond = cond->r.expr;
    }
    if (!cond)
        return OP_BBRANCH;
    if (is_opcode_node(cond, OP_NOT)) {
        generate(cond->r.expr);
        return OP_BBRANCH_WHEN_ZERO;
    }
    // A constant condition emits no test: nonzero gives a plain backward jump, zero gives no jump
    // at all.
    if (cond->kind == NODE_NUMBER)
        return cond->v.number ? OP_BBRANCH : 0;
    if (cond->kind == NODE_BINARY && cond->v.number == OP_LT) {
        generate(cond->l.expr);
        generate(cond->r.expr);
        return OP_BBRANCH_LT;
    }
    if (cond->kind == NODE_OPCODE_BYTE && cond->v.number == OP_WHILE_DEC) {
        generate(cond);
        return OP_WHILE_DEC;
    }
    generate(cond);
    return OP_BBRANCH_WHEN_NON_ZERO;
}

// ---------------------------------------------------------------------------
// Statements.

static void generate_loop(tree_node* node) {
    // Inner loops get their own break and continue lists. The outer ones are put back at the end,
    // so a break after an inner loop still belongs to the outer one.
    tree_node* saved_break = branch_list[JUMP_BREAK];
    tree_node* saved_continue = branch_list[JUMP_CONTINUE];
    branch_list[JUMP_BREAK] = branch_list[JUMP_CONTINUE] = nullptr;
    bool is_foreach = node->type == LOOP_FOREACH;
    if (is_foreach)
        foreach_depth++;
    end_pushes();

    tree_node* cond = node->r.expr;
    bool always_true = !cond || (cond->kind == NODE_NUMBER && cond->v.number != 0);
    // The condition is laid out behind the body, so loops other than do-while first jump down to
    // it. A constant true condition needs no test on entry, and the jump is left out.
    bool entry_branch = !always_true && node->type != LOOP_DO;
    if (entry_branch)
        i_generate_forward_branch(OP_BRANCH);
    // The loop's top must not lie inside a push run; the end_pushes above and the absence of any
    // push since then ensure that.
    int start = prog_code;

    i_generate_node(node->v.expr);
    // continue lands after the body but before the step expression, so the step still runs; the
    // entry branch lands after the step and so skips it the first time.
    i_update_branch_list(branch_list[JUMP_CONTINUE], "continue");
    i_generate_node(node->l.expr);
    if (entry_branch)
        i_update_forward_branch("loop");

    bool fused = cond && (cond->kind == NODE_LOOP_TEST ||
                          (cond->kind == NODE_OPCODE && cond->v.number == OP_NEXT_FOREACH));
    // These conditions test and jump in one instruction, whose last operand is the backward
    // offset. It is added here because the node's own generation does not know the loop's top.
    if (fused) {
        i_generate_node(cond);
        end_pushes();
        ins_rel_short(prog_code - start);
    } else {
        i_branch_backwards(generate_conditional_branch(cond), start);
    }

    i_update_branch_list(branch_list[JUMP_BREAK], "break");
    branch_list[JUMP_BREAK] = saved_break;
    branch_list[JUMP_CONTINUE] = saved_continue;
    if (is_foreach)
        foreach_depth--;
}

static void generate_foreach_header(tree_node* node) {
    i_generate_node(node->v.expr);
    end_pushes();
    ins_byte(OP_FOREACH);
    tree_node* first = node->l.expr;
    tree_node* second = node->r.expr;
    bool first_global = first->v.number == OP_GLOBAL_LVALUE;
    if (second) {
        bool second_global = second->v.number == OP_GLOBAL_LVALUE;
        // With two variables, 0x8 is set along with 0x1 for a global first and 0x2 for a global
        // second variable. A single variable uses 0x2 for global, so the bit for the first
        // variable differs between the two forms.
        ins_byte(static_cast<uint8_t>(0x8 | (first_global ? 0x1 : 0) | (second_global ? 0x2 : 0)));
        ins_byte(static_cast<uint8_t>(first->l.number));
        ins_byte(static_cast<uint8_t>(second->l.number));
    } else {
        ins_byte(first_global ? 0x2 : 0);
        ins_byte(static_cast<uint8_t>(first->l.number));
    }
}

static void generate_label(tree_node* node) {
    // A range label is split into two entries: the upper bound is linked in right after the lower
    // one. For case 3..7 the entry for 3 gets the marker 1 and the entry for 7 gets the code
    // position. The upper node must be saved first, as v.number overwrites v.expr.
    if (node->kind == NODE_CASE_NUMBER && node->v.expr) {
        tree_node* upper = node->v.expr;
        upper->l.expr = node->l.expr;
        node->l.expr = upper;
        node->v.number = 1;
        upper->v.number = prog_code;
    } else {
        node->v.number = prog_code;
    }
    end_pushes();
}

static void generate_switch(tree_node* node) {
    tree_node* saved_switch_break = branch_list[JUMP_SWITCH_BREAK];
    i_generate_node(node->l.expr);
    branch_list[JUMP_SWITCH_BREAK] = nullptr;

    emit_op(OP_SWITCH);
    // P, the byte after the opcode, is the origin of all offsets in this switch. The header is the
    // type byte at P, the table at P + 1, the end at P + 3 and the default at P + 5, to be filled
    // in once known.
    int P = prog_code;
    ins_byte(0xff);
    ins_short(0);   // table
    ins_short(0);   // end
    ins_short(0);   // default

    i_generate_node(node->r.expr);

    tree_node* label = node->v.expr;
    // A default label is expected at the head of the list and is taken off, so it gets no table
    // entry. Without one, the default leads to the jump emitted next, which goes past the table to
    // the end.
    if (label && label->kind == NODE_DEFAULT) {
        upd_short(P + 5, label->v.number - P, "switch");
        label = label->l.expr;
    } else {
        upd_short(P + 5, prog_code - P, "switch");
    }
    // Execution that runs off the last case must not continue into the table data, so it jumps
    // over it.
    emit_op(OP_BRANCH);
    int over_table = prog_code;
    ins_short(0);
    upd_short(P + 1, prog_code - P, "switch");

    bool strings = node->kind == NODE_SWITCH_STRINGS;
    if (strings && pragma_save_binary()) {
        // Remembers where the switch opcode is when the program is to be saved as a binary, for
        // string switches only.
        uint16_t at = static_cast<uint16_t>(P - 1);
        add_to_mem_block(A_PATCH, &at, sizeof at);
    }

    auto table_offset = [&](int pos) {
        int off = pos - P;
        if (off > 0xffff) {
            char buf[120];
            std::snprintf(buf, sizeof buf, "branch limit exceeded in switch table, near line %i",
                          line_being_generated);
            yyerror(buf);
        }
        ins_short(static_cast<uint16_t>(off));
    };

    uint8_t type;
    // A direct table has no keys: offsets are stored in label order, followed by the value of the
    // first label. It relies on prepare_cases having left the labels sorted and without gaps.
    if (node->kind == NODE_SWITCH_DIRECT) {
        int32_t minval = label ? label->r.number : 0;
        for (tree_node* c = label; c; c = c->l.expr)
            table_offset(c->v.number);
        ins_int(static_cast<uint32_t>(minval));
        type = 0xfe;
    } else {
        int n = 0;
        for (tree_node* c = label; c; c = c->l.expr) {
            if (strings && c->kind == NODE_CASE_STRING)
                ins_switch_string_key(c->r.number);
            else if (strings)
                ins_switch_number_key(SWITCH_KEY_ZERO);   // the label 0
            else
                ins_switch_number_key(c->r.number);
            // A range's lower-bound entry carries the marker 1 (no real
            // code position can be 1: the switch opcode lies before it).
            if (c->kind == NODE_CASE_NUMBER && c->v.number == 1)
                ins_short(1);
            else
                table_offset(c->v.number);
            n++;
        }
        int k = 0;
        // k becomes the largest power with 2^k <= n, and stays 0 for an empty table. Five entries
        // give k = 2, so the type byte is 0xf2 for numbers and 0x2f for strings.
        while ((2 << k) <= n)
            k++;
        type = strings ? static_cast<uint8_t>(k * 16 + 0x0f) : static_cast<uint8_t>(0xf0 + k);
    }
    upd_byte(P, type);
    // Patched only after the table has been written, so break lands behind it like the jump over
    // the table.
    i_update_branch_list(branch_list[JUMP_SWITCH_BREAK], "switch break");
    branch_list[JUMP_SWITCH_BREAK] = saved_switch_break;
    upd_short(over_table, prog_code - over_table, "switch break");
    upd_short(P + 3, prog_code - P, "switch");
}

static void generate_function_pointer(tree_node* node) {
    tree_node* bound = node->r.expr;
    int nbound = list_count(bound);
    // The bound arguments are packed into an array, or a constant 0 stands for none, so the
    // constructor finds exactly one value on the stack in either case.
    if (bound && nbound) {
        generate_expr_list(bound);
        emit_op(OP_AGGREGATE);
        ins_short(static_cast<uint16_t>(nbound));
    } else {
        emit_op(OP_CONST0);
    }
    end_pushes();
    ins_byte(OP_FUNCTION_CONSTRUCTOR);
    int kind = node->v.number & 0xff;
    int index = node->v.number >> 8;
    ins_byte(static_cast<uint8_t>(kind));
    // Only the low four bits choose the operand; the byte emitted above keeps the flag bits such
    // as FPK_NOT_BINDABLE. Function numbers and efun rows are first translated to the form used in
    // the finished program, while simul_efun indexes are written as they are.
    switch (kind & 0x0f) {
    case 2:
        ins_short(comp_def_index_map[index]);
        break;
    case 3:
        ins_short(static_cast<uint16_t>(efun_code_of_row(index)));
        break;
    case 4:
        ins_short(static_cast<uint16_t>(index));
        break;
    default: {
        if (nbound + (index & 0xff) > static_cast<int>(PROG_MAX_FRAME_SLOTS) - 1)
            report_slot_limit("function pointer");
        ins_byte(static_cast<uint8_t>(index & 0xff));
        int len_pos = prog_code;
        ins_short(0);
        int saved_values = current_num_values;
        // Bound values come first in the functional's frame, so with two bound values its
        // parameter 0 is read from slot 2. The old count is restored because functionals can nest.
        current_num_values = nbound;
        i_generate_node(node->l.expr);
        current_num_values = saved_values;
        emit_op(OP_RETURN);
        // The length counts just the body, without its own two bytes; the code around the
        // functional needs it to step over the body.
        upd_short(len_pos, prog_code - len_pos - 2, "function pointer");
        break;
    }
    }
}

static void generate_anonymous_function(tree_node* node) {
    if ((node->v.number & 0xff) + node->l.number > static_cast<int>(PROG_MAX_FRAME_SLOTS) - 1)
        report_slot_limit("function");
    int saved_depth = foreach_depth;
    // A return inside the anonymous function leaves that function only, so it must not emit
    // OP_EXIT_FOREACH for loops around its definition.
    foreach_depth = 0;
    end_pushes();
    ins_byte(OP_FUNCTION_CONSTRUCTOR);
    ins_byte((node->v.number & ANON_USES_OBJECT) ? 0x48 : 8);
    ins_byte(static_cast<uint8_t>(node->v.number & 0xff));
    ins_byte(static_cast<uint8_t>(node->l.number));
    int len_pos = prog_code;
    ins_short(0);
    i_generate_node(node->r.expr);
    end_pushes();
    upd_short(len_pos, prog_code - len_pos - 2, "function pointer");
    foreach_depth = saved_depth;
}

// ---------------------------------------------------------------------------
// Long chains.  A left-associative chain (a + b + c ..., a && b && c ...)
// and a long statement list make trees as deep as they are long; they are
// walked with an explicit stack so that no source can exhaust the C++ stack.

static void switch_line_for(tree_node* n) {
    if (n->line && n->line != line_being_generated)
        switch_to_line(n->line);
}

// One stack serves every walk: a nested walk works above the entries of
// the walk it runs in and leaves them as it found them.
static std::vector<tree_node*> walk_stack;

// The right part is pushed before the left one, so the left is popped and generated first. Null
// parts are skipped, and base marks where the entries of an enclosing walk end.
static void generate_sequence(tree_node* node) {
    size_t base = walk_stack.size();
    walk_stack.push_back(node);
    while (walk_stack.size() > base) {
        tree_node* n = walk_stack.back();
        walk_stack.pop_back();
        if (!n)
            continue;
        if (n->kind != NODE_SEQUENCE) {
            i_generate_node(n);
            continue;
        }
        switch_line_for(n);
        walk_stack.push_back(n->r.expr);
        walk_stack.push_back(n->l.expr);
    }
}

// A binary node or an and/or chain node, with the nodes of the same kind
// down its left operands.
static void generate_left_spine(tree_node* node) {
    // Collects the nodes from the outermost down, then emits them from the innermost up. For a + b
    // + c the stack holds both additions; a is generated, then b and its opcode, then c and its
    // opcode.
    size_t base = walk_stack.size();
    for (tree_node* n = node; n && n->kind == node->kind; n = n->l.expr) {
        switch_line_for(n);
        walk_stack.push_back(n);
    }
    i_generate_node(walk_stack.back()->l.expr);
    while (walk_stack.size() > base) {
        // The node is copied and popped before its right operand is generated, because a nested
        // walk may push more entries and move the vector's storage.
        tree_node* n = walk_stack.back();
        walk_stack.pop_back();
        if (n->kind == NODE_BINARY) {
            i_generate_node(n->r.expr);
            emit_op(n->v.number);
        } else {
            // The opcode of a chain link depends on the NODE_AND_OR above it, so a 0 is written
            // and the operand's position kept in v.number. i_update_forward_branch_links replaces
            // both later.
            emit_op(0);
            n->v.number = prog_code;
            ins_short(0);
            i_generate_node(n->r.expr);
        }
    }
}

// ---------------------------------------------------------------------------
// One node.

namespace {

int generate_depth = 0;   // nesting of i_generate_node calls

// Lowers the depth on every way out of i_generate_node, including the early return on excess
// depth.
struct depth_guard {
    depth_guard() { ++generate_depth; }
    ~depth_guard() { --generate_depth; }
};

}  // namespace

void i_generate_node(tree_node* node) {
    if (!node)
        return;
    // Chains that nest along other operands than the left one (x[0][0]...,
    // x->a->a...) make trees as deep as the source is long: refuse them
    // before they exhaust the C++ stack.
    depth_guard guard;
    if (generate_depth > MAX_TREE_DEPTH) {
        // The error is raised only on the first level past the limit. The subtree is dropped, and
        // as the error is counted the incomplete code will not be used.
        if (generate_depth == MAX_TREE_DEPTH + 1)
            yyerror("Expression nested too deeply");
        return;
    }
    if (node->line && node->line != line_being_generated)
        switch_to_line(node->line);
    switch (node->kind) {
    case NODE_RETURN:
        // Loops are left before the return value is computed, so the value is pushed after their
        // state has been dropped and is on top when OP_RETURN runs.
        for (int i = 0; i < foreach_depth; i++)
            emit_op(OP_EXIT_FOREACH);
        if (node->r.expr) {
            i_generate_node(node->r.expr);
            emit_op(OP_RETURN);
        } else {
            emit_op(OP_RETURN_ZERO);
        }
        break;
    case NODE_SEQUENCE:
        generate_sequence(node);
        break;
    case NODE_OPCODE:
        emit_op(node->v.number);
        break;
    case NODE_OPCODE_BYTE:
        generate_opcode_byte(node->v.number, node->l.number);
        break;
    case NODE_LOOP_TEST:
        emit_op(node->v.number);
        ins_byte(static_cast<uint8_t>(node->l.number));
        if (node->v.number == OP_LOOP_COND_LOCAL)
            ins_byte(static_cast<uint8_t>(node->r.number));
        else
            ins_int(static_cast<uint32_t>(node->r.number));
        break;
    case NODE_UNARY:
        i_generate_node(node->r.expr);
        emit_op(node->v.number);
        break;
    case NODE_UNARY_BYTE:
        i_generate_node(node->r.expr);
        generate_opcode_byte(node->v.number, node->l.number);
        break;
    case NODE_BINARY:
    case NODE_AND_OR_CHAIN:
        generate_left_spine(node);
        break;
    case NODE_BINARY_COUNT:
        i_generate_node(node->l.expr);
        i_generate_node(node->r.expr);
        emit_op(node->v.number);
        // For nodes with a count, the type field is reused as the operand byte instead of holding
        // a value type.
        ins_byte(node->type);
        break;
    case NODE_TERNARY:
        // A node has only two operand links, so the second and third operands, and the opcode
        // itself, sit in a helper node under r.expr.
        i_generate_node(node->l.expr);
        i_generate_node(node->r.expr->l.expr);
        i_generate_node(node->r.expr->r.expr);
        emit_op(node->r.expr->v.number);
        break;
    case NODE_TERNARY_COUNT:
        i_generate_node(node->l.expr);
        i_generate_node(node->r.expr->l.expr);
        i_generate_node(node->r.expr->r.expr);
        emit_op(node->r.expr->v.number);
        ins_byte(node->r.expr->type);
        break;
    case NODE_JUMP: {
        // The list number has to be read first: linking the node into the list stores v.expr over
        // v.number. A jump node can therefore be generated only once.
        int which = node->v.number;
        emit_op(OP_BRANCH);
        node->l.number = prog_code;
        node->v.expr = branch_list[which];
        branch_list[which] = node;
        ins_short(0);
        break;
    }
    case NODE_LOOP:
        generate_loop(node);
        break;
    case NODE_AGGREGATE:
        generate_expr_list(node->r.expr);
        emit_op(node->v.number);
        ins_short(static_cast<uint16_t>(node->l.number));
        break;
    case NODE_CALL:
        generate_expr_list(node->r.expr);
        emit_op(node->v.number);
        // Program functions are renumbered through comp_def_index_map for the finished program; a
        // simul_efun index is used unchanged.
        if (node->v.number == OP_CALL)
            ins_short(comp_def_index_map[node->l.number]);
        else
            ins_short(static_cast<uint16_t>(node->l.number));
        ins_byte(static_cast<uint8_t>(list_count(node->r.expr)));
        break;
    case NODE_INHERITED_CALL:
        generate_expr_list(node->r.expr);
        emit_op(OP_CALL_INHERITED);
        // Undoes the packing of arrange_call_inherited: 131077 gives inherit 2 in the byte and
        // function index 5 in the short.
        ins_byte(static_cast<uint8_t>(static_cast<uint32_t>(node->l.number) >> 16));
        ins_short(static_cast<uint16_t>(node->l.number & 0xffff));
        ins_byte(static_cast<uint8_t>(list_count(node->r.expr)));
        break;
    case NODE_AND_OR:
        i_generate_node(node->l.expr);
        i_generate_forward_branch(node->v.number);
        i_generate_node(node->r.expr);
        // For a && b && c the left operand is a chain whose links also wait for this target; they
        // are patched together with this node's own branch.
        if (node->l.expr && node->l.expr->kind == NODE_AND_OR_CHAIN)
            i_update_forward_branch_links(node->v.number, node->l.expr);
        else
            i_update_forward_branch("&& or ||");
        break;
    case NODE_FOREACH_HEADER:
        generate_foreach_header(node);
        break;
    case NODE_LVALUE_LIST:
        // The value is generated first and stays below; each lvalue is then pushed and assigned in
        // list order.
        i_generate_node(node->l.expr);
        for (tree_node* e = node->r.expr; e; e = e->r.expr) {
            i_generate_node(e->v.expr);
            emit_op(OP_VOID_ASSIGN);
        }
        break;
    case NODE_SWITCH_RANGES:
    case NODE_SWITCH_STRINGS:
    case NODE_SWITCH_DIRECT:
    case NODE_SWITCH_NUMBERS:
        generate_switch(node);
        break;
    case NODE_CASE_NUMBER:
    case NODE_CASE_STRING:
    case NODE_DEFAULT:
        generate_label(node);
        break;
    case NODE_IF:
        i_generate_if_branch(node->v.expr, false);
        i_generate_node(node->l.expr);
        if (node->r.expr) {
            i_generate_else();
            i_generate_node(node->r.expr);
        }
        i_update_forward_branch("if");
        break;
    case NODE_PARAMETER: {
        int n = current_num_values + node->v.number;
        generate_opcode_byte(OP_LOCAL, n);
        break;
    }
    case NODE_PARAMETER_LVALUE:
        emit_op(OP_LOCAL_LVALUE);
        ins_byte(static_cast<uint8_t>(current_num_values + node->v.number));
        break;
    case NODE_EFUN_CALL:
        generate_efun_call(node);
        break;
    case NODE_ANON_FUNCTION:
        generate_anonymous_function(node);
        break;
    case NODE_FUNCTION_POINTER:
        generate_function_pointer(node);
        break;
    case NODE_REAL: {
        emit_op(OP_REAL);
        uint32_t bits;
        // Copies the bit pattern of the 4-byte float, so it can be written through ins_int in the
        // same byte order as integers.
        std::memcpy(&bits, &node->v.real, 4);
        ins_int(bits);
        break;
    }
    case NODE_NUMBER:
        generate_number(node->v.number);
        break;
    case NODE_STRING:
        generate_string(node->v.number);
        break;
    case NODE_CATCH: {
        emit_op(OP_CATCH);
        int pos = prog_code;
        ins_short(0);
        i_generate_node(node->r.expr);
        emit_op(OP_END_CATCH);
        // The offset leads behind OP_END_CATCH, the place to go on from when an error cuts the
        // body short.
        upd_short(pos, prog_code - pos, "catch");
        break;
    }
    case NODE_TIME_EXPRESSION:
        emit_op(OP_TIME_EXPRESSION);
        i_generate_node(node->r.expr);
        emit_op(OP_END_TIME_EXPRESSION);
        break;
    case NODE_FUNCTION: {
        if (node->l.number > static_cast<int>(PROG_MAX_FRAME_SLOTS) - 1)
            report_slot_limit("function");
        int addr = generate_function(node->r.expr, node->l.number);
        set_function_address(node->v.number, addr);
        break;
    }
    default:
        fatal("Unknown node %i in i_generate_node.\n", node->kind);
    }
}

// ---------------------------------------------------------------------------
// Lifecycle.

void i_initialize_parser() {
    // The state must be reset before each compilation, because one that stopped on an error may
    // leave an open push run, waiting branches or jump lists that refer to old code and nodes. The
    // bound-value count and foreach depth are cleared for the same reason.
    prog_code = 0;
    push_state = 0;
    push_start = 0;
    forward_branches.clear();
    branch_list[0] = branch_list[1] = branch_list[2] = nullptr;
    foreach_depth = 0;
    current_num_values = 0;
    line_being_generated = 0;
    last_size_generated = 0;
}

void i_uninitialize_parser() {}

void i_generate_final_program(int flag) {
    // A nonzero flag skips the finishing steps, so the program area's size and the last line
    // record are not written.
    if (flag)
        return;
    end_pushes();
    mem_block[A_PROGRAM].current_size = static_cast<size_t>(prog_code);
    close_line_segment();
    // The -1 is no real line: the call is made to write the record for the code since the last
    // line change, which would otherwise be lost.
    switch_to_line(-1);
}
