// Code generation from hand-built trees, compared byte for byte with the
// expected instruction sequences.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "compiler/generate.h"
#include "compiler/icode.h"
#include "compiler/lex.h"
#include "compiler/trees.h"
#include "values/stralloc.h"
#include "vm/opcodes.h"

namespace {

using bytes = std::vector<int>;

// Each test builds a small tree by hand, runs it through gen() and compares the resulting bytes. A
// test that needs a second program calls TearDown() and SetUp() itself, because code otherwise
// keeps appending to the same program area and positions no longer start at 0. Trees built before
// such a reset must not be used after it.
struct CodegenGen : ::testing::Test {
    // Stands in for the compiler's function index map. It has 16 entries, so hand-built calls must
    // use function numbers 0 to 15.
    std::vector<uint16_t> index_map;
    std::vector<std::string> errors;

    void SetUp() override {
        // The string table lives for the whole process, so it is set up by whichever test runs
        // first and then kept.
        if (!base_table)
            init_strings(1024);
        init_areas();
        reset_prog_strings();
        i_initialize_parser();
        num_parse_error = 0;
        index_map.assign(16, 0);
        // Entry i holds i + 100, so a mapped index in the output cannot be mistaken for the raw
        // one: function 3 shows up as 103.
        for (int i = 0; i < 16; i++)
            index_map[i] = static_cast<uint16_t>(i + 100);
        comp_def_index_map = index_map.data();
    }
    void TearDown() override {
        comp_def_index_map = nullptr;
        // The string references have to be dropped while A_STRINGS still exists, since the
        // pointers to them are stored in that area. Empty slots are skipped.
        int n = area_count<char*>(A_STRINGS);
        for (int i = 0; i < n; i++)
            if (area_items<char*>(A_STRINGS)[i])
                free_string(area_items<char*>(A_STRINGS)[i]);
        release_tree();
        free_areas();
        num_parse_error = 0;
    }

    // Small pushes are held back so that they can be packed together, and end_pushes() writes out
    // whatever is still pending. Without it a tree that ends in a push would lose its last bytes.
    // The code is copied as ints, so it can be compared with plain brace lists.
    bytes gen(tree_node* n) {
        i_generate_node(n);
        end_pushes();
        // Going through unsigned char keeps bytes such as 0xC2 positive when they are widened to
        // int.
        const unsigned char* c = reinterpret_cast<unsigned char*>(mem_block[A_PROGRAM].block);
        return bytes(c, c + code_position());
    }

    // Tree builders.
    static tree_node* node(int kind) {
        // The node carries no source line, so only a test that sets `line` itself is concerned
        // with line records.
        tree_node* n = new_node_no_line();
        n->kind = static_cast<uint16_t>(kind);
        return n;
    }
    static tree_node* num(int32_t v) {
        tree_node* n = node(NODE_NUMBER);
        n->v.number = v;
        return n;
    }
    // The operand is an index into the program's string table, not text. The generator only
    // encodes it, so a test may use an index for which no string was stored.
    static tree_node* str(int idx) {
        tree_node* n = node(NODE_STRING);
        n->v.number = idx;
        return n;
    }
    // The opcode goes in v and its one-byte operand in l, the layout shared by local and global
    // reads, lvalues and loop increments.
    static tree_node* op1(int op, int byte) {
        tree_node* n = node(NODE_OPCODE_BYTE);
        n->v.number = op;
        n->l.number = byte;
        return n;
    }
    static tree_node* local(int k) { return op1(OP_LOCAL, k); }
    static tree_node* global(int k) { return op1(OP_GLOBAL, k); }
    static tree_node* opcode(int op) {
        tree_node* n = node(NODE_OPCODE);
        n->v.number = op;
        return n;
    }
    static tree_node* bin(int op, tree_node* l, tree_node* r) {
        tree_node* n = node(NODE_BINARY);
        n->v.number = op;
        n->l.expr = l;
        n->r.expr = r;
        return n;
    }
    static tree_node* un(int op, tree_node* r) {
        tree_node* n = node(NODE_UNARY);
        n->v.number = op;
        n->r.expr = r;
        return n;
    }
    // Either side may be null. Loops that build long sequences rely on this by starting from a
    // null left side.
    static tree_node* seq(tree_node* a, tree_node* b) {
        tree_node* n = node(NODE_SEQUENCE);
        n->l.expr = a;
        n->r.expr = b;
        return n;
    }
    // The three parts are stored as v = body, l = step and r = condition, which is not the order
    // of a for statement. Body and step may be null.
    static tree_node* loop(int type, tree_node* body, tree_node* step, tree_node* cond) {
        tree_node* n = node(NODE_LOOP);
        n->type = static_cast<uint8_t>(type);
        n->v.expr = body;
        n->l.expr = step;
        n->r.expr = cond;
        return n;
    }
    static tree_node* list(std::initializer_list<tree_node*> items) {
        tree_node* l = new_expr_list();
        // The append returns the list to carry on with, so its result must be stored each time.
        // The false marks an ordinary element, not a spread one.
        for (tree_node* e : items)
            l = expr_list_append(l, e, false);
        return l;
    }
    // A null value stands for a plain return, which comes out as OP_RETURN_ZERO.
    static tree_node* ret(tree_node* v) {
        tree_node* n = node(NODE_RETURN);
        n->r.expr = v;
        return n;
    }
    static tree_node* body_stmt() { return opcode(OP_POP); }   // one recognisable byte
};

// The shortest form that holds the value is expected, low byte first. -255 is stored as its
// magnitude 255 after OP_NBYTE, while -256 no longer fits there and becomes the 16-bit 0xff00,
// bytes 00 ff. 32768 is one past the 16-bit range and takes four bytes.
TEST_F(CodegenGen, NumberForms) {
    struct Case { int32_t n; bytes code; };
    const Case cases[] = {
        {0, {OP_CONST0}},
        {1, {OP_CONST1}},
        {63, {OP_BYTE, 63}},
        {64, {OP_BYTE, 64}},
        {255, {OP_BYTE, 255}},
        {256, {OP_SHORT_INT, 0x00, 0x01}},
        {-1, {OP_NBYTE, 1}},
        {-255, {OP_NBYTE, 255}},
        {-256, {OP_SHORT_INT, 0x00, 0xff}},
        {32767, {OP_SHORT_INT, 0xff, 0x7f}},
        {32768, {OP_NUMBER, 0x00, 0x80, 0x00, 0x00}},
        {-32768, {OP_SHORT_INT, 0x00, 0x80}},
        {-32769, {OP_NUMBER, 0xff, 0x7f, 0xff, 0xff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        TearDown();
        SetUp();
        EXPECT_EQ(gen(num(c.n)), c.code);
    }
}

TEST_F(CodegenGen, SmallPushesArePackedIntoOneRun) {
    // f(1, x, s): local x = 2, string index 5.
    tree_node* call = node(NODE_CALL);
    // Each packed item is one byte, with the kind in the top two bits and the value in the low
    // six: number 1 is 0x40 + 1, local 2 is 0xC0 + 2 and string 5 is plain 0x05. The call then
    // holds the mapped index 103 in two bytes and the argument count 3.
    call->v.number = OP_CALL;
    call->l.number = 3;
    call->r.expr = list({num(1), local(2), str(5)});
    EXPECT_EQ(gen(call), (bytes{OP_PUSH, 3, 0x41, 0xC2, 0x05, OP_CALL, 103, 0, 3}));
}

TEST_F(CodegenGen, PushRunsStopAt255Items) {
    tree_node* t = nullptr;
    // i % 64 keeps each number within the six value bits of a packed item, so only the length of
    // the run can end it.
    for (int i = 0; i < 300; i++)
        t = seq(t, num(i % 64));
    bytes code = gen(t);
    // The count after OP_PUSH is a single byte, so 300 items split into 255 and 45. The first run
    // fills positions 0 to 256, which puts the second OP_PUSH at 257.
    ASSERT_EQ(code.size(), 2u + 255 + 2 + 45);
    EXPECT_EQ(code[0], OP_PUSH);
    EXPECT_EQ(code[1], 255);
    EXPECT_EQ(code[2], 0x40);
    EXPECT_EQ(code[257], OP_PUSH);
    EXPECT_EQ(code[258], 45);
}

TEST_F(CodegenGen, LongValuesCloseTheRun) {
    // 5, 70, local 1, local 80
    tree_node* t = seq(seq(seq(num(5), num(70)), local(1)), local(80));
    // 70 and 80 do not fit in six bits, so each ends the run before it. That leaves 5 and local 1
    // as runs of one item, which are written in their ordinary two-byte form instead of as OP_PUSH
    // with a count of 1.
    EXPECT_EQ(gen(t), (bytes{OP_BYTE, 5, OP_BYTE, 70, OP_LOCAL, 1, OP_LOCAL, 80}));
}

// Branch distances count from the position of the offset bytes themselves. In the first case these
// are at 2, and going back 2 reaches the body at 0. In the while (0) case they are at 1, and going
// forward 3 reaches 4, just past the pop.
TEST_F(CodegenGen, WhileLoopsWithConstantConditions) {
    // while (1) s: no entry branch, body, bbranch back to the body.
    EXPECT_EQ(gen(loop(LOOP_WHILE, body_stmt(), nullptr, num(1))), (bytes{OP_POP, OP_BBRANCH, 2, 0}));
    TearDown();
    SetUp();
    // Any nonzero constant has to behave like 1, so 33 must give the same bytes.
    EXPECT_EQ(gen(loop(LOOP_WHILE, body_stmt(), nullptr, num(33))), (bytes{OP_POP, OP_BBRANCH, 2, 0}));
    TearDown();
    SetUp();
    // while (0) s: branch over s, nothing after.
    EXPECT_EQ(gen(loop(LOOP_WHILE, body_stmt(), nullptr, num(0))), (bytes{OP_BRANCH, 3, 0, OP_POP}));
    TearDown();
    SetUp();
    // do s while (0);
    EXPECT_EQ(gen(loop(LOOP_DO, body_stmt(), nullptr, num(0))), (bytes{OP_POP}));
}

TEST_F(CodegenGen, ForLoopUsesFusedIncrementAndTest) {
    // for (i = 0; i < n; i++) s, with locals i = 0 and n = 1.
    tree_node* cond = optimize_loop_test(bin(OP_LT, local(0), local(1)));
    // The fused opcode is chosen by optimize_loop_test(), not by the generator, so the node kind
    // is checked before the bytes.
    ASSERT_EQ(cond->kind, NODE_LOOP_TEST);
    tree_node* step = op1(OP_LOOP_INCR, 0);
    // The entry branch skips body and step: 1 + 5 = 6, where the test starts. The test's own
    // offset is at 9, and 9 - 6 = 3 is the body.
    EXPECT_EQ(gen(loop(LOOP_WHILE, body_stmt(), step, cond)),
              (bytes{OP_BRANCH, 5, 0, OP_POP, OP_LOOP_INCR, 0, OP_LOOP_COND_LOCAL, 0, 1, 6, 0}));
    TearDown();
    SetUp();
    tree_node* cond2 = optimize_loop_test(bin(OP_LT, local(0), num(10)));
    // With neither body nor step the loop jumps back to its own test: the offset is at 9, after a
    // four-byte constant, and 9 - 6 = 3 is the test opcode.
    EXPECT_EQ(gen(loop(LOOP_WHILE, nullptr, nullptr, cond2)),
              (bytes{OP_BRANCH, 2, 0, OP_LOOP_COND_NUMBER, 0, 10, 0, 0, 0, 6, 0}));
}

TEST_F(CodegenGen, WhileDecrementLoop) {
    tree_node* lv = op1(OP_LOCAL_LVALUE, 2);
    // A post-decrement of a local used as a loop condition shrinks to one opcode that holds the
    // local number, here 2, followed by the backward offset. That offset is at 6, and 6 - 3 = 3 is
    // the body.
    tree_node* cond = optimize_loop_test(un(OP_POST_DEC, lv));
    ASSERT_EQ(cond->kind, NODE_OPCODE_BYTE);
    EXPECT_EQ(gen(loop(LOOP_WHILE, body_stmt(), nullptr, cond)),
              (bytes{OP_BRANCH, 3, 0, OP_POP, OP_WHILE_DEC, 2, 3, 0}));
}

TEST_F(CodegenGen, LoopConditionBranches) {
    // The condition is a function and not a ready tree, because the reset at the start of each
    // round releases the nodes made before it.
    struct Case { const char* what; tree_node* (*cond)(); bytes code; };
    // A comparison with 0 and a negation both vanish into the choice of branch opcode. Two globals
    // do not get the fused local test but are pushed as one run (0x80, 0x81) and compared by the
    // branch: its offset is at 9, and 9 - 6 = 3 is the body.
    const Case cases[] = {
        {"x != 0", [] { return bin(OP_NE, local(0), num(0)); },
         {OP_BRANCH, 3, 0, OP_POP, OP_LOCAL, 0, OP_BBRANCH_WHEN_NON_ZERO, 4, 0}},
        {"!x", [] { return un(OP_NOT, local(0)); },
         {OP_BRANCH, 3, 0, OP_POP, OP_LOCAL, 0, OP_BBRANCH_WHEN_ZERO, 4, 0}},
        {"a < b globals", [] { return bin(OP_LT, global(0), global(1)); },
         {OP_BRANCH, 3, 0, OP_POP, OP_PUSH, 2, 0x80, 0x81, OP_BBRANCH_LT, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        tree_node* cond = optimize_loop_test(c.cond());
        EXPECT_EQ(gen(loop(LOOP_WHILE, body_stmt(), nullptr, cond)), c.code);
    }
}

TEST_F(CodegenGen, IfConditionsUseCompareAndBranch) {
    auto mkif = [](tree_node* c) {
        tree_node* n = node(NODE_IF);
        n->v.expr = c;
        n->l.expr = body_stmt();
        return n;
    };
    // The branch is taken when the condition fails, so the opposite test is emitted: == turns into
    // OP_BRANCH_NE.
    EXPECT_EQ(gen(mkif(bin(OP_EQ, local(0), local(1)))),
              (bytes{OP_PUSH, 2, 0xC0, 0xC1, OP_BRANCH_NE, 3, 0, OP_POP}));
    TearDown();
    SetUp();
    // For <= the comparison stays a separate opcode, and its result is tested by a branch on zero.
    EXPECT_EQ(gen(mkif(bin(OP_LE, local(0), local(1)))),
              (bytes{OP_PUSH, 2, 0xC0, 0xC1, OP_LE, OP_BRANCH_WHEN_ZERO, 3, 0, OP_POP}));
    TearDown();
    SetUp();
    // The negation costs no opcode of its own; it turns the branch on zero into a branch on
    // nonzero.
    EXPECT_EQ(gen(mkif(un(OP_NOT, bin(OP_LT, local(0), local(1))))),
              (bytes{OP_PUSH, 2, 0xC0, 0xC1, OP_LT, OP_BRANCH_WHEN_NON_ZERO, 3, 0, OP_POP}));
    TearDown();
    SetUp();
    // if (c) s else t
    tree_node* n = mkif(local(0));
    n->r.expr = opcode(OP_RETURN_ZERO);
    // With an else part the first offset, at 3, leads to 3 + 6 = 9, the start of the else code.
    // The branch after the pop has its offset at 7 and skips to 7 + 3 = 10, the end.
    EXPECT_EQ(gen(n), (bytes{OP_LOCAL, 0, OP_BRANCH_WHEN_ZERO, 6, 0, OP_POP, OP_BRANCH, 3, 0, OP_RETURN_ZERO}));
}

TEST_F(CodegenGen, AndOrChainsJumpToTheEnd) {
    // a && b && c with locals: a chain node holds a && b.
    tree_node* chain = node(NODE_AND_OR_CHAIN);
    // Both jumps must reach the end of the whole expression, not just of the inner pair. Their
    // offsets are at 3 and 8, and 3 + 9 and 8 + 4 both give 12. The inner target is therefore
    // unknown until the last operand has been generated.
    chain->v.number = OP_LAND;
    chain->l.expr = local(0);
    chain->r.expr = local(1);
    tree_node* top = node(NODE_AND_OR);
    top->v.number = OP_LAND;
    top->l.expr = chain;
    top->r.expr = local(2);
    EXPECT_EQ(gen(top), (bytes{OP_LOCAL, 0, OP_LAND, 9, 0, OP_LOCAL, 1, OP_LAND, 4, 0, OP_LOCAL, 2}));
}

// A switch over numbers; `labels` are the values, in body order.
struct switch_builder {
    tree_node* sw;
    tree_node* body = nullptr;
    int start;
    // Create a builder only after the last SetUp(), since it allocates nodes and notes where its
    // labels will begin in A_CASES. Add the labels next and call finish() once at the end.
    explicit switch_builder(int kind) {
        sw = CodegenGen::node(kind);
        sw->l.expr = CodegenGen::local(0);
        start = area_count<tree_node*>(A_CASES);
    }
    // Each label is entered twice: in A_CASES, from which the lookup table is made, and in the
    // body, where its position gives the jump target. One pop follows each label, so the targets
    // are one byte apart.
    void label(tree_node* lab) {
        add_to_mem_block(A_CASES, &lab, sizeof lab);
        body = CodegenGen::seq(body, CodegenGen::seq(lab, CodegenGen::body_stmt()));
    }
    void number(int v) {
        tree_node* n = CodegenGen::node(NODE_CASE_NUMBER);
        n->r.number = v;
        label(n);
    }
    // The upper bound is a second case node hung from v of the first. It is not added to A_CASES,
    // because the range counts as one label.
    void range(int lo, int hi) {
        tree_node* n = CodegenGen::node(NODE_CASE_NUMBER);
        n->r.number = lo;
        tree_node* u = CodegenGen::node(NODE_CASE_NUMBER);
        u->r.number = hi;
        n->v.expr = u;
        label(n);
    }
    tree_node* finish() {
        sw->r.expr = body;
        // Takes the labels collected from `start` onwards and puts them in order. It may also
        // change sw->kind, so the kind is only final after this call.
        prepare_cases(sw, start);
        return sw;
    }
};

// The labels 2, 1, 3 are out of order but leave no gaps, so the table can be indexed by value and
// needs no stored keys.
TEST_F(CodegenGen, ConsecutiveNumberLabelsMakeADirectTable) {
    switch_builder b(NODE_SWITCH_NUMBERS);
    b.number(2);
    b.number(1);
    b.number(3);
    tree_node* sw = b.finish();
    EXPECT_EQ(sw->kind, NODE_SWITCH_DIRECT);
    bytes code = gen(sw);
    // local 0, switch, type, table, end, default; body: 3 x pop; branch; table.
    ASSERT_GE(code.size(), 3u + 7 + 3 + 3 + 10);
    EXPECT_EQ(code[2], OP_SWITCH);
    EXPECT_EQ(code[3], 0xfe);
    // Offsets in a switch count from the type byte, which is at 3 because the read of local 0
    // takes two bytes and the opcode one.
    int P = 3;
    int table = code[4] | code[5] << 8, end = code[6] | code[7] << 8, deflt = code[8] | code[9] << 8;
    // No default: the default offset leads to the branch past the table.
    EXPECT_EQ(code[P + deflt], OP_BRANCH);
    // The branch takes three bytes and the table follows directly, so here the default leads to 13
    // and the table starts at 16.
    EXPECT_EQ(P + table, P + deflt + 3);
    // Entries for 1, 2, 3 point at the second, first and third pop.
    int e1 = code[P + table] | code[P + table + 1] << 8;
    int e2 = code[P + table + 2] | code[P + table + 3] << 8;
    int e3 = code[P + table + 4] | code[P + table + 5] << 8;
    EXPECT_EQ(P + e2, 10);
    EXPECT_EQ(P + e1, 11);
    EXPECT_EQ(P + e3, 12);
    std::vector<uint8_t> raw(code.begin(), code.end());
    // After the three two-byte entries comes the lowest label as a 32-bit number, needed to turn a
    // value into a table index.
    EXPECT_EQ(read_i32(&raw[P + table + 6]), 1);
    EXPECT_EQ(end, table + 10);
    EXPECT_EQ(static_cast<int>(code.size()), P + end);
}

TEST_F(CodegenGen, SortedTablesAndTheirTypeBytes) {
    switch_builder b(NODE_SWITCH_NUMBERS);
    b.number(3);
    b.number(1);
    tree_node* sw = b.finish();
    EXPECT_EQ(sw->kind, NODE_SWITCH_NUMBERS);
    bytes code = gen(sw);
    // 1 and 3 leave a gap, so a sorted table is used, with six bytes per entry: a 32-bit key and a
    // 16-bit offset. The low digit of the type byte is the largest power of two within the entry
    // count, here 2^1 for two entries.
    EXPECT_EQ(code[3], 0xf1);
    std::vector<uint8_t> raw(code.begin(), code.end());
    int table = read_u16(&raw[4]);
    EXPECT_EQ(read_i32(&raw[3 + table]), 1);
    EXPECT_EQ(read_i32(&raw[3 + table + 6]), 3);

    // Four string labels: type 0x2f; keys are string indexes in byte order.
    TearDown();
    SetUp();
    switch_builder s(NODE_SWITCH_STRINGS);
    const char* words[] = {"pear", "apple", "fig", "kiwi"};
    for (const char* w : words) {
        tree_node* n = node(NODE_CASE_STRING);
        // The indexes follow the order of storing: pear 0, apple 1, fig 2, kiwi 3. Sorting by text
        // therefore gives the keys 1, 2, 3, 0, which sorting by index would not.
        n->r.number = store_prog_string(w);
        s.label(n);
    }
    tree_node* ssw = s.finish();
    bytes scode = gen(ssw);
    // For strings the power is in the high digit: 2^2 for four labels.
    EXPECT_EQ(scode[3], 0x2f);
    std::vector<uint8_t> sraw(scode.begin(), scode.end());
    int st = read_u16(&sraw[4]);
    EXPECT_EQ(read_i32(&sraw[3 + st]), 1);        // apple
    EXPECT_EQ(read_i32(&sraw[3 + st + 6]), 2);    // fig
    EXPECT_EQ(read_i32(&sraw[3 + st + 12]), 3);   // kiwi
    EXPECT_EQ(read_i32(&sraw[3 + st + 18]), 0);   // pear
    EXPECT_EQ(mem_block[A_PATCH].current_size, 0u);   // no save_binary
}

TEST_F(CodegenGen, RangesAndOverlaps) {
    switch_builder b(NODE_SWITCH_RANGES);
    b.range(1, 5);
    b.number(7);
    tree_node* sw = b.finish();
    EXPECT_EQ(num_parse_error, 0);
    bytes code = gen(sw);
    std::vector<uint8_t> raw(code.begin(), code.end());
    EXPECT_EQ(raw[3], 0xf1);   // three entries: 2^1 <= 3
    int table = read_u16(&raw[4]);
    EXPECT_EQ(read_i32(&raw[3 + table]), 1);
    // A range takes two entries, one for each bound. The first has the marker 1 where a jump
    // offset would be, and the second, keyed by 5, follows six bytes later.
    EXPECT_EQ(read_u16(&raw[3 + table + 4]), 1);   // range start marker
    EXPECT_EQ(read_i32(&raw[3 + table + 6]), 5);
    EXPECT_EQ(read_i32(&raw[3 + table + 12]), 7);

    TearDown();
    SetUp();
    switch_builder o(NODE_SWITCH_RANGES);
    o.range(1, 5);
    o.number(3);
    // The overlap of 3 with 1..5 is reported while the labels are being prepared, so no code has
    // to be generated to see it.
    o.finish();
    EXPECT_EQ(num_parse_error, 1);

    TearDown();
    SetUp();
    switch_builder d(NODE_SWITCH_NUMBERS);
    d.number(5);
    d.number(5);
    tree_node* dsw = d.finish();
    EXPECT_EQ(num_parse_error, 0);   // repeated values are not reported
    EXPECT_EQ(dsw->kind, NODE_SWITCH_NUMBERS);
}

TEST_F(CodegenGen, ReturnLeavesEnclosingForeachLoops) {
    foreach_depth = 2;
    // One OP_EXIT_FOREACH is emitted per open loop, ahead of the return value.
    EXPECT_EQ(gen(ret(local(0))), (bytes{OP_EXIT_FOREACH, OP_EXIT_FOREACH, OP_LOCAL, 0, OP_RETURN}));
    TearDown();
    SetUp();
    foreach_depth = 1;
    tree_node* anon = node(NODE_ANON_FUNCTION);
    anon->v.number = 1;
    anon->l.number = 0;
    anon->r.expr = ret(nullptr);
    // The return inside the anonymous function emits no OP_EXIT_FOREACH even though the depth is
    // 1, because loops around the function are not its own. The depth must be back at 1 afterwards
    // for the code that follows. The last 1, 0 before the body is its length in bytes.
    EXPECT_EQ(gen(anon), (bytes{OP_FUNCTION_CONSTRUCTOR, 8, 1, 0, 1, 0, OP_RETURN_ZERO}));
    EXPECT_EQ(foreach_depth, 1);
}

TEST_F(CodegenGen, FunctionalsReadBoundValuesFirst) {
    // (: $(x) + $1 :) with one bound value: $1 is local 1.
    tree_node* p = node(NODE_PARAMETER);
    p->v.number = 0;
    tree_node* fp = node(NODE_FUNCTION_POINTER);
    // The low byte is the kind and the next one the number of bound values; both reappear after
    // OP_FUNCTION_CONSTRUCTOR.
    fp->v.number = 5 | (1 << 8);
    fp->l.expr = bin(OP_ADD, local(0), p);
    fp->r.expr = list({local(3)});
    // Bound values are evaluated outside the functional and gathered into an array first. Inside
    // they take the lowest local numbers, so parameter 0 moves up to local 1 (0xC1). The 6 is the
    // length of the body, from OP_PUSH to OP_RETURN.
    EXPECT_EQ(gen(fp), (bytes{OP_LOCAL, 3, OP_AGGREGATE, 1, 0, OP_FUNCTION_CONSTRUCTOR, 5, 1, 6, 0, OP_PUSH, 2,
                              0xC0, 0xC1, OP_ADD, OP_RETURN}));
}

TEST_F(CodegenGen, SpreadArgumentsAreExpanded) {
    tree_node* l = new_expr_list();
    l = expr_list_append(l, local(0), true);
    l = expr_list_append(l, num(2), false);
    tree_node* agg = node(NODE_AGGREGATE);
    agg->v.number = OP_AGGREGATE;
    agg->l.number = 2;
    agg->r.expr = l;
    // Both values still share one push run. The spread value is not on top of the stack by then,
    // and the operand 1 matches the single value pushed after it.
    EXPECT_EQ(gen(agg), (bytes{OP_PUSH, 2, 0xC0, 0x42, OP_EXPAND_VARARGS, 1, OP_AGGREGATE, 2, 0}));
}

TEST_F(CodegenGen, CatchPatchesPastItsEnd) {
    tree_node* c = node(NODE_CATCH);
    c->r.expr = body_stmt();
    // The offset is at 1, and 1 + 4 = 5 is the first position after OP_END_CATCH.
    EXPECT_EQ(gen(c), (bytes{OP_CATCH, 4, 0, OP_POP, OP_END_CATCH}));
}

TEST_F(CodegenGen, LineRecordsCoverTheCode) {
    tree_node* a = body_stmt();
    a->line = 3;
    tree_node* b = body_stmt();
    b->line = 7;
    gen(seq(a, b));
    switch_to_line(-1);
    std::vector<uint8_t> rec(mem_block[A_LINENUMBERS].block,
                             mem_block[A_LINENUMBERS].block + mem_block[A_LINENUMBERS].current_size);
    EXPECT_EQ(rec, (std::vector<uint8_t>{1, 3, 0, 1, 7, 0}));
}

TEST_F(CodegenGen, NothingIsEmittedAfterErrors) {
    num_parse_error = 1;
    EXPECT_EQ(generate(num(5)), 0);
    EXPECT_EQ(code_position(), 0);
}

}  // namespace

namespace {

// The optimizer on statement trees; locals x = 0, y = 1, z = 2, c = 3.
struct CodegenOptimize : CodegenGen {
    // The value is the only operand, so a read of local k inside it happens before the write to k.
    static tree_node* assign_local(int k, tree_node* value) {
        tree_node* n = node(NODE_UNARY_BYTE);
        n->v.number = OP_VOID_ASSIGN_LOCAL;
        n->l.number = k;
        n->r.expr = value;
        return n;
    }
};

TEST_F(CodegenOptimize, LastReadBeforeOverwriteIsMoved) {
    // y = x; x = 5;
    tree_node* read = local(0);
    tree_node* body = seq(assign_local(1, read), assign_local(0, num(5)));
    // The second argument is the number of locals. x is overwritten before anyone reads it again,
    // so its value can be moved out and not copied.
    optimize_last_uses(body, 4);
    EXPECT_EQ(read->v.number, OP_TRANSFER_LOCAL);
}

TEST_F(CodegenOptimize, ConditionalWriteLeavesEarlierReadAlone) {
    // y = x; if (c) x = 5; z = x;
    tree_node* first = local(0);
    tree_node* second = local(0);
    tree_node* cond = node(NODE_IF);
    cond->v.expr = local(3);
    cond->l.expr = assign_local(0, num(5));
    tree_node* body = seq(seq(assign_local(1, first), cond), assign_local(2, second));
    optimize_last_uses(body, 4);
    // When c is zero the assignment is skipped and the last statement still needs the old x, so
    // only the second read may take the value away.
    EXPECT_EQ(first->v.number, OP_LOCAL);
    EXPECT_EQ(second->v.number, OP_TRANSFER_LOCAL);
}

TEST_F(CodegenOptimize, LaterUseInALoopKeepsTheCopy) {
    // y = x; for (; x < 10; x++) ;
    tree_node* read = local(0);
    // x is read by the loop test and by the increment, which both run after y = x, so moving x out
    // would leave them without a value.
    tree_node* lp = loop(LOOP_WHILE, nullptr, op1(OP_LOOP_INCR, 0),
                         optimize_loop_test(bin(OP_LT, local(0), num(10))));
    optimize_last_uses(seq(assign_local(1, read), lp), 4);
    EXPECT_EQ(read->v.number, OP_LOCAL);
}

TEST_F(CodegenOptimize, ReturnedLocalIsMovedAndAssignOperandOrder) {
    tree_node* read = local(0);
    optimize_last_uses(ret(read), 1);
    EXPECT_EQ(read->v.number, OP_TRANSFER_LOCAL);
    // x = x + y: the read of x is moved, y (read at the end) too.
    tree_node* rx = local(0);
    tree_node* ry = local(1);
    tree_node* lv = op1(OP_LOCAL_LVALUE, 0);
    // The assigned value is the left operand and the lvalue the right one, so x is read before it
    // is written.
    tree_node* as = bin(OP_ASSIGN, bin(OP_ADD, rx, ry), lv);
    tree_node* use = local(0);   // read again inside a loop afterwards: no effect on rx
    optimize_last_uses(seq(as, loop(LOOP_WHILE, use, nullptr, num(0))), 2);
    EXPECT_EQ(rx->v.number, OP_TRANSFER_LOCAL);
    EXPECT_EQ(ry->v.number, OP_TRANSFER_LOCAL);
    // A read inside a loop body could run again, so it stays a copy even though nothing follows
    // the loop.
    EXPECT_EQ(use->v.number, OP_LOCAL);
}

TEST_F(CodegenOptimize, WithoutThePragmaNothingChanges) {
    tree_node* read = local(0);
    generate_function(ret(read), 1);
    EXPECT_EQ(read->v.number, OP_LOCAL);
}

TEST_F(CodegenGen, LargeSortedTablesGetTheWideFormat) {
    switch_builder b(NODE_SWITCH_NUMBERS);
    // Even values leave a gap after each label, which rules out the directly indexed table. 8192
    // is exactly 2^13, hence the 13 in the type byte.
    for (int i = 0; i < 8192; i++)
        b.number(2 * i);
    tree_node* sw = b.finish();
    ASSERT_EQ(sw->kind, NODE_SWITCH_NUMBERS);
    bytes code = gen(sw);
    EXPECT_EQ(code[3], 0xf0 + 13);
    EXPECT_EQ(num_parse_error, 0);
}

}  // namespace

namespace {

TEST_F(CodegenGen, SaveBinaryListsStringSwitches) {
    int saved = pragmas;
    pragmas |= PRAGMA_SAVE_BINARY;
    switch_builder s(NODE_SWITCH_STRINGS);
    tree_node* n = node(NODE_CASE_STRING);
    n->r.number = store_prog_string("x");
    s.label(n);
    tree_node* sw = s.finish();
    gen(seq(num(1), sw));   // push 2 items (4 bytes), then the switch opcode
    pragmas = saved;
    ASSERT_EQ(mem_block[A_PATCH].current_size, 2u);
    // The switch reads local 0, which joins the number 1 in one push run of four bytes. The entry
    // is thus the position of the switch opcode itself.
    EXPECT_EQ(area_items<uint16_t>(A_PATCH)[0], 4);
}

}  // namespace
