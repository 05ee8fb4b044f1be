// Tests of the interpreter loop on hand-assembled programs: branches,
// loops, foreach, switch, calls and returns, frames and the hard limits.
#include "interp_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/signals.h"

#include <string>

namespace {

// Returns the number in slot v, failing the test for anything else.
int num(const svalue& v) {
    EXPECT_EQ(v.type, T_NUMBER);
    return v.u.number;
}

class InterpLoop : public InterpTest {};

TEST_F(InterpLoop, BranchesAndLogicalOperators) {
    test_program tp;
    // max(a, b): branch_ge jumps when a >= b.
    tp.fn("max", 2, 0, [](code_buf& c, test_program&) {
        c.op(OP_LOCAL).u8(0).op(OP_LOCAL).u8(1).op(OP_BRANCH_GE);
        // Forward jumps are written before their target is known: fwd() reserves the offset and
        // land() aims it at the current position.
        size_t ge = c.fwd();
        c.op(OP_LOCAL).u8(1).op(OP_RETURN);
        c.land(ge);
        c.op(OP_LOCAL).u8(0).op(OP_RETURN);
    });
    // either(a, b) = a || b;  both(a, b) = a && b
    tp.fn("either", 2, 0, [](code_buf& c, test_program&) {
        c.op(OP_LOCAL).u8(0).op(OP_LOR);
        size_t l = c.fwd();
        c.op(OP_LOCAL).u8(1);
        c.land(l);
        c.op(OP_RETURN);
    });
    tp.fn("both", 2, 0, [](code_buf& c, test_program&) {
        c.op(OP_LOCAL).u8(0).op(OP_LAND);
        size_t l = c.fwd();
        c.op(OP_LOCAL).u8(1);
        c.land(l);
        c.op(OP_RETURN);
    });
    // zero(v): 1 when branch_when_zero jumps.
    tp.fn("zero", 1, 0, [](code_buf& c, test_program&) {
        c.op(OP_LOCAL).u8(0).op(OP_BRANCH_WHEN_ZERO);
        size_t z = c.fwd();
        c.op(OP_CONST0).op(OP_RETURN);
        c.land(z);
        c.op(OP_CONST1).op(OP_RETURN);
    });
    // nonzero_string: "branch_when_zero" on a string does not jump.
    int s = tp.str("text");
    tp.fn("zero_of_string", 0, 0, [s](code_buf& c, test_program&) {
        c.op(OP_SHORT_STRING).u8(s).op(OP_BRANCH_WHEN_ZERO);
        size_t z = c.fwd();
        c.op(OP_CONST0).op(OP_RETURN);
        c.land(z);
        c.op(OP_CONST1).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/branches");

    struct Case { const char* fn; std::vector<int> args; int want; };
    const Case cases[] = {
        {"max", {3, 9}, 9},      {"max", {9, 3}, 9},      {"max", {-5, -5}, -5},
        {"either", {0, 7}, 7},   {"either", {4, 7}, 4},   {"either", {0, 0}, 0},
        {"both", {0, 7}, 0},     {"both", {4, 7}, 7},
        {"zero", {0}, 1},        {"zero", {2}, 0},        {"zero_of_string", {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fn);
        ASSERT_EQ(call(ob, k.fn, k.args), "");
        EXPECT_EQ(result_number(), k.want);
    }
}

TEST_F(InterpLoop, FusedLoopsAndRecursion) {
    test_program tp;
    // count(n): for (i = 0; i < n; i++) ; return i;
    tp.fn("count", 1, 1, [](code_buf& c, test_program&) {
        c.op(OP_BRANCH);
        size_t to_cond = c.fwd();
        size_t body = c.here();
        c.op(OP_LOOP_INCR).u8(1);
        c.land(to_cond);
        c.op(OP_LOOP_COND_LOCAL).u8(1).u8(0).back(body);
        c.op(OP_LOCAL).u8(1).op(OP_RETURN);
    });
    // upto(): for (i = 0; i < 1000; i++) ; return i;
    tp.fn("upto", 0, 1, [](code_buf& c, test_program&) {
        c.op(OP_BRANCH);
        size_t to_cond = c.fwd();
        size_t body = c.here();
        c.op(OP_LOOP_INCR).u8(0);
        c.land(to_cond);
        c.op(OP_LOOP_COND_NUMBER).u8(0).i32(1000).back(body);
        c.op(OP_LOCAL).u8(0).op(OP_RETURN);
    });
    // times(n): while (n--) k++; return ({ k, n });
    tp.fn("times", 1, 1, [](code_buf& c, test_program&) {
        c.op(OP_BRANCH);
        size_t to_cond = c.fwd();
        size_t body = c.here();
        c.op(OP_LOOP_INCR).u8(1);
        c.land(to_cond);
        // Test first, then lower: times(0) stops at once yet still leaves -1 in the local, with k
        // at 0.
        c.op(OP_WHILE_DEC).u8(0).back(body);
        c.op(OP_LOCAL).u8(1).op(OP_LOCAL).u8(0).op(OP_AGGREGATE).u16(2).op(OP_RETURN);
    });
    // sum(n) = n == 0 ? 0 : n + sum(n - 1)
    tp.fn("sum", 1, 0, [](code_buf& c, test_program& p) {
        c.op(OP_LOCAL).u8(0).op(OP_BRANCH_WHEN_NON_ZERO);
        size_t nz = c.fwd();
        c.op(OP_CONST0).op(OP_RETURN);
        c.land(nz);
        c.op(OP_LOCAL).u8(0);
        c.op(OP_LOCAL).u8(0).op(OP_CONST1).op(OP_SUBTRACT);
        c.op(OP_CALL).u16(p.index("sum")).u8(1);
        c.op(OP_ADD).op(OP_RETURN);
    });
    // acc(n): s += n three times, through "(void)+=".
    tp.fn("acc", 1, 1, [](code_buf& c, test_program&) {
        // The value goes on the stack first and the lvalue above it. With n = INT32_MAX the sum is
        // 3 * (2^31 - 1) = 2^32 + 2^31 - 3, which wraps to 2^31 - 3, that is INT32_MAX - 2.
        for (int i = 0; i < 3; i++) c.op(OP_LOCAL).u8(0).op(OP_LOCAL_LVALUE).u8(1).op(OP_VOID_ADD_EQ);
        c.op(OP_LOCAL).u8(1).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/loops");

    ASSERT_EQ(call(ob, "count", {17}), "");
    EXPECT_EQ(result_number(), 17);
    ASSERT_EQ(call(ob, "count", {-3}), "");
    EXPECT_EQ(result_number(), 0);
    ASSERT_EQ(call(ob, "upto"), "");
    EXPECT_EQ(result_number(), 1000);
    ASSERT_EQ(call(ob, "sum", {40}), "");
    EXPECT_EQ(result_number(), 820);
    ASSERT_EQ(call(ob, "acc", {INT32_MAX}), "");   // wraps like every int operation
    EXPECT_EQ(result_number(), INT32_MAX - 2);
    // A fresh local carries the undefined mark, as the args3 checks show, so the first += has to
    // replace it with a plain number.
    EXPECT_EQ(result->subtype, 0);

    // while_dec: the body runs n times and the local ends one below 0.
    for (int n : {0, 1, 5}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(call(ob, "times", {n}), "");
        ASSERT_EQ(result->type, T_ARRAY);
        EXPECT_EQ(num(result->u.arr->item[0]), n);
        EXPECT_EQ(num(result->u.arr->item[1]), -1);
    }
}

TEST_F(InterpLoop, LoopConditionsOnEveryKind) {
    test_program tp;
    // lt(a, b): 1 when "loop_cond_local" jumps back.
    tp.fn("lt", 2, 0, [](code_buf& c, test_program&) {
        c.op(OP_BRANCH);
        size_t to_test = c.fwd();
        size_t yes = c.here();
        c.op(OP_CONST1).op(OP_RETURN);
        c.land(to_test);
        c.op(OP_LOOP_COND_LOCAL).u8(0).u8(1).back(yes);
        c.op(OP_CONST0).op(OP_RETURN);
    });
    tp.fn("lt5", 1, 0, [](code_buf& c, test_program&) {
        c.op(OP_BRANCH);
        size_t to_test = c.fwd();
        size_t yes = c.here();
        c.op(OP_CONST1).op(OP_RETURN);
        c.land(to_test);
        c.op(OP_LOOP_COND_NUMBER).u8(0).i32(5).back(yes);
        c.op(OP_CONST0).op(OP_RETURN);
    });
    tp.fn("incr", 1, 0, [](code_buf& c, test_program&) {
        // The table also runs this at INT32_MAX, where the increment must wrap to INT32_MIN
        // without an error.
        c.op(OP_LOOP_INCR).u8(0).op(OP_LOCAL).u8(0).op(OP_RETURN);
    });
    tp.fn("decr", 1, 0, [](code_buf& c, test_program&) {
        // The two rows for this function either raise an error or start from 0, and neither takes
        // the jump: from 0 the local becomes -1 and control goes on past the two-byte offset.
        c.op(OP_WHILE_DEC).u8(0);
        size_t at = c.here();
        c.u16(0);   // a jump back to the offset itself is never taken here
        (void)at;
        c.op(OP_LOCAL).u8(0).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/loop_kinds");

    auto str = [](const char* s) { return svalue{T_STRING, STRING_CONSTANT, {.string = const_cast<char*>(s)}}; };
    auto n = [](int v) { return svalue{T_NUMBER, 0, {.number = v}}; };
    auto r = [](float v) { svalue x{T_REAL, 0, {.ptr = nullptr}}; x.u.real = v; return x; };
    svalue arr{T_ARRAY, 0, {.arr = &the_null_array}};
    struct Case { const char* fn; std::vector<svalue> args; const char* err; int want; };
    const Case cases[] = {
        {"lt", {n(1), n(2)}, "", 1},
        {"lt", {n(2), n(1)}, "", 0},
        {"lt", {n(1), r(1.5f)}, "", 1},
        {"lt", {r(2.5f), n(2)}, "", 0},
        {"lt", {str("abc"), str("abd")}, "", 1},
        {"lt", {str("b"), str("a")}, "", 0},
        {"lt", {str("a"), n(1)}, "*2nd argument to < is not string when the 1st is.\n", 0},
        {"lt", {n(1), str("a")}, "*2nd argument to < is not numeric when the 1st is.\n", 0},
        {"lt", {r(1), str("a")}, "*2nd argument to < is not numeric when the 1st is.\n", 0},
        {"lt", {arr, n(1)}, "*Bad 1st argument to <.\n", 0},
        {"lt5", {n(4)}, "", 1},
        {"lt5", {r(5.0f)}, "", 0},
        {"lt5", {str("a")}, "*Right side of < is a number, left side is not.\n", 0},
        {"incr", {n(INT32_MAX)}, "", INT32_MIN},
        {"incr", {str("a")}, "*++ of non-numeric argument\n", 0},
        {"decr", {str("a")}, "*-- of non-numeric argument\n", 0},
        {"decr", {n(0)}, "", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.fn) + " " + k.err);
        std::string err = caught_error([&] {
            for (const svalue& v : k.args) {
                check_stack_room(1);
                assign_svalue_no_free(++sp, &v);
            }
            result = apply(k.fn, ob, static_cast<int>(k.args.size()), ORIGIN_DRIVER);
        });
        EXPECT_EQ(err, k.err);
        if (!*k.err) {
            EXPECT_EQ(result_number(), k.want);
        }
    }
}

// Emits "foreach (v in arg0) count++;" with v in local 1 and count in
// local 2, then returns ({ count, v }).
static void foreach_counting(code_buf& c, uint8_t flags) {
    // The collection is pushed for OP_FOREACH to iterate over; its operands are the flags and the
    // local for the element or key. Control then goes straight to OP_NEXT_FOREACH, which stores
    // the next element and jumps back, so an empty collection never reaches the counting step.
    c.op(OP_LOCAL).u8(0).op(OP_FOREACH).u8(flags).u8(1);
    // Only the mapping form has a further operand, the local for the value; written in the wrong
    // case it would be read as the next instruction.
    if (flags & FOREACH_MAPPING) c.u8(3);
    c.op(OP_BRANCH);
    size_t to_next = c.fwd();
    size_t body = c.here();
    c.op(OP_LOOP_INCR).u8(2);
    c.land(to_next);
    c.op(OP_NEXT_FOREACH).back(body);
    // The loop variable keeps the last element after the loop ends, which lets the tests check
    // more than the count.
    c.op(OP_LOCAL).u8(2).op(OP_LOCAL).u8(1);
    if (flags & FOREACH_MAPPING) c.op(OP_LOCAL).u8(3).op(OP_AGGREGATE).u16(3);
    else c.op(OP_AGGREGATE).u16(2);
    c.op(OP_RETURN);
}

// Holds one object with both loop forms. run() pushes the collection as the only argument and
// returns the error text, or an empty string with the outcome in result.
class InterpForeach : public InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        test_program tp;
        tp.fn("each", 1, 2, [](code_buf& c, test_program&) { foreach_counting(c, 0); });
        // Three locals instead of two, as the value needs slot 3 after the key in 1 and the count
        // in 2.
        tp.fn("each_pair", 1, 3, [](code_buf& c, test_program&) { foreach_counting(c, FOREACH_MAPPING); });
        ob = make_test_object(tp.build(), "test/foreach");
    }
    // Calls fn with v as its argument (v's reference is handed over).
    std::string run(const char* fn, svalue v) {
        return caught_error([&] {
            check_stack_room(1);
            *++sp = v;
            result = apply(fn, ob, 1, ORIGIN_DRIVER);
        });
    }
    object* ob = nullptr;
};

TEST_F(InterpForeach, ArraysAndEmptyCollections) {
    array* a = allocate_empty_array(3);
    for (int i = 0; i < 3; i++) a->item[i] = svalue{T_NUMBER, 0, {.number = 10 + i}};
    ASSERT_EQ(run("each", svalue{T_ARRAY, 0, {.arr = a}}), "");
    EXPECT_EQ(num(result->u.arr->item[0]), 3);
    EXPECT_EQ(num(result->u.arr->item[1]), 12);   // the last element

    ASSERT_EQ(run("each", svalue{T_ARRAY, 0, {.arr = allocate_empty_array(0)}}), "");
    EXPECT_EQ(num(result->u.arr->item[0]), 0);
    ASSERT_EQ(run("each_pair", svalue{T_MAPPING, 0, {.map = allocate_mapping(0)}}), "");
    EXPECT_EQ(num(result->u.arr->item[0]), 0);

    EXPECT_EQ(run("each", svalue{T_NUMBER, 0, {.number = 5}}),
              "*Bad argument 2 to foreach\nExpected: array Got: 5.\n");
    // Only the first 44 characters, 27 up to and including the line break and 17 after it, are
    // compared, which leaves out how the array itself is printed.
    EXPECT_EQ(run("each_pair", svalue{T_ARRAY, 0, {.arr = allocate_empty_array(0)}}).substr(0, 44),
              "*Bad argument 2 to foreach\nExpected: mapping");
}

// Regression: the count of characters still to come was 16 bits, so a
// string of 65536 bytes or more was iterated over its length mod 65536.
TEST_F(InterpForeach, StringsLongerThan65535Bytes) {
    // The lengths lie on both sides of the 16-bit limit; taken mod 65536, 65536 would count as 0
    // and 70001 as 4465.
    for (size_t len : {size_t{0}, size_t{5}, size_t{65535}, size_t{65536}, size_t{70001}}) {
        SCOPED_TRACE(len);
        char* s = int_new_string(len);
        for (size_t i = 0; i < len; i++) s[i] = static_cast<char>('a' + i % 26);
        s[len] = 0;
        ASSERT_EQ(run("each", svalue{T_STRING, STRING_MALLOC, {.string = s}}), "");
        EXPECT_EQ(num(result->u.arr->item[0]), static_cast<int>(len));
        if (len) {
            // For 70001 bytes the last index is 70000, and 70000 % 26 = 8 makes it 'i'. An empty
            // string assigns no character, so v is not looked at there.
            EXPECT_EQ(num(result->u.arr->item[1]), 'a' + static_cast<int>((len - 1) % 26));
        }
    }
    // Character codes are unsigned.
    ASSERT_EQ(run("each", svalue{T_STRING, STRING_CONSTANT, {.string = const_cast<char*>("\xff")}}), "");
    EXPECT_EQ(num(result->u.arr->item[1]), 255);
}

TEST_F(InterpForeach, MappingsGiveKeyAndValue) {
    mapping* m = allocate_mapping(4);
    for (int k = 1; k <= 4; k++) {
        svalue key{T_NUMBER, 0, {.number = k}};
        svalue* slot = find_for_insert(m, &key, 0);
        *slot = svalue{T_NUMBER, 0, {.number = k * 10}};
    }
    ASSERT_EQ(run("each_pair", svalue{T_MAPPING, 0, {.map = m}}), "");
    EXPECT_EQ(num(result->u.arr->item[0]), 4);
    // The order of a mapping is not fixed, so the test does not name the last key; it requires
    // only that the value seen with it is ten times as large.
    int k = num(result->u.arr->item[1]);
    EXPECT_EQ(num(result->u.arr->item[2]), k * 10);
}

// A switch instruction on local 0 with its table; every case returns its
// result number, the default returns -1.
struct switch_case { int32_t key; int32_t hi; int result; };   // hi != key: a range

// Lays out, from the type byte at base: three two-byte offsets (table, its end, default), the case
// bodies, the default body, then the table of six-byte entries. Every offset counts from base.
// Entries are written in the order given and not sorted here, so callers list the keys in rising
// order. For strings a key is an index into names, or negative for the number 0.
static void emit_sorted_switch(code_buf& c, const std::vector<switch_case>& cases, bool strings,
                               test_program* p, const std::vector<std::string>* names) {
    c.op(OP_LOCAL).u8(0).op(OP_SWITCH);
    size_t base = c.here();
    unsigned entries = 0;
    // A range takes two entries: the cases -100, 0..9, 20 and 1000000 make five.
    for (const auto& k : cases) entries += k.hi != k.key ? 2 : 1;
    c.u8(switch_sorted_type(strings, entries));
    // An index and not a pointer is kept, because the buffer may move as it grows.
    size_t table_at = c.here();
    c.u16(0).u16(0).u16(0);
    // One body per distinct result.
    std::vector<uint16_t> target;
    // Sharing bodies keeps the offsets within 16 bits: 8200 entries take 49200 bytes, and a
    // separate body of at least two bytes for each would add 16400, past 65535.
    std::vector<std::pair<int, uint16_t>> bodies;
    for (const auto& k : cases) {
        // 0 can stand for "no body yet" because offset 0 is the type byte, where no body can
        // start.
        uint16_t t = 0;
        for (auto& b : bodies)
            if (b.first == k.result) t = b.second;
        if (!t) {
            t = static_cast<uint16_t>(c.here() - base);
            bodies.push_back({k.result, t});
            c.number(k.result).op(OP_RETURN);
        }
        target.push_back(t);
    }
    uint16_t deflt = static_cast<uint16_t>(c.here() - base);
    c.number(-1).op(OP_RETURN);
    uint16_t table = static_cast<uint16_t>(c.here() - base);
    for (size_t i = 0; i < cases.size(); i++) {
        int32_t key = cases[i].key;
        // A string key goes into the table as the number p->str() gives it; the number 0 as a case
        // has its own marker, SWITCH_KEY_ZERO.
        if (strings) key = cases[i].key < 0 ? SWITCH_KEY_ZERO : p->str((*names)[cases[i].key]);
        if (cases[i].hi != cases[i].key) {
            // The low end is stored with a marker in place of an offset, and the following entry
            // holds the high end and the real target: 0..9 becomes (0, marker), (9, body).
            c.i32(key).u16(SWITCH_RANGE_START);
            c.i32(cases[i].hi).u16(target[i]);
        } else {
            c.i32(key).u16(target[i]);
        }
    }
    uint16_t end = static_cast<uint16_t>(c.here() - base);
    write_u16(&c.b[table_at], table);
    write_u16(&c.b[table_at + 2], end);
    write_u16(&c.b[table_at + 4], deflt);
}

class InterpSwitch : public InterpTest {};

TEST_F(InterpSwitch, DirectSortedAndRangeTables) {
    test_program tp;
    // switch (x) { case 3: 30; case 5: 50; case 6: 60; } as a direct table
    // with an empty slot for 4.
    tp.fn("direct", 1, 0, [](code_buf& c, test_program&) {
        c.op(OP_LOCAL).u8(0).op(OP_SWITCH);
        size_t base = c.here();
        c.u8(SWITCH_TYPE_DIRECT);
        size_t ops_at = c.here();
        c.u16(0).u16(0).u16(0);
        uint16_t t3 = static_cast<uint16_t>(c.here() - base);
        c.number(30).op(OP_RETURN);
        uint16_t t5 = static_cast<uint16_t>(c.here() - base);
        c.number(50).op(OP_RETURN);
        uint16_t t6 = static_cast<uint16_t>(c.here() - base);
        c.number(60).op(OP_RETURN);
        uint16_t deflt = static_cast<uint16_t>(c.here() - base);
        c.number(-1).op(OP_RETURN);
        uint16_t table = static_cast<uint16_t>(c.here() - base);
        // One offset for each key from 3 to 6, then the lowest key itself: x = 5 picks slot 5 - 3
        // = 2, which is t5. The 0 stored for key 4 sends it to the default.
        c.u16(t3).u16(0).u16(t5).u16(t6).i32(3);
        uint16_t end = static_cast<uint16_t>(c.here() - base);
        write_u16(&c.b[ops_at], table);
        write_u16(&c.b[ops_at + 2], end);
        write_u16(&c.b[ops_at + 4], deflt);
    });
    tp.fn("sorted", 1, 0, [](code_buf& c, test_program& p) {
        emit_sorted_switch(c, {{-100, -100, 1}, {0, 9, 2}, {20, 20, 3}, {1000000, 1000000, 4}}, false, &p,
                           nullptr);
    });
    static const std::vector<std::string> names = {"apple", "pear", "zebra"};
    tp.fn("strings", 1, 0, [](code_buf& c, test_program& p) {
        emit_sorted_switch(c, {{-1, -1, 9}, {0, 0, 1}, {1, 1, 2}, {2, 2, 3}}, true, &p, &names);
    });
    object* ob = make_test_object(tp.build(), "test/switch");

    struct Case { const char* fn; int arg; int want; };
    // INT32_MIN is tried because taking the lowest key 3 from it does not fit in 32 bits. The
    // range is probed at both ends, inside and just past, and the gaps at 4 and -99 must reach the
    // default.
    const Case cases[] = {
        {"direct", 3, 30},  {"direct", 4, -1},  {"direct", 5, 50}, {"direct", 6, 60},
        {"direct", 2, -1},  {"direct", 7, -1},  {"direct", INT32_MIN, -1},
        {"sorted", -100, 1}, {"sorted", -99, -1}, {"sorted", 0, 2}, {"sorted", 5, 2}, {"sorted", 9, 2},
        {"sorted", 10, -1}, {"sorted", 20, 3},  {"sorted", 1000000, 4}, {"sorted", INT32_MAX, -1},
        {"strings", 0, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.fn) + " " + std::to_string(k.arg));
        ASSERT_EQ(call(ob, k.fn, {k.arg}), "");
        EXPECT_EQ(result_number(), k.want);
    }
    // The text arrives as a separate copy, so the switch has to match it by content and not by
    // address; a text that no case uses ends in the default.
    auto call_str = [&](const char* s) {
        std::string err = caught_error([&] {
            copy_and_push_string(s);   // a malloced string: never shared
            result = apply("strings", ob, 1, ORIGIN_DRIVER);
        });
        EXPECT_EQ(err, "");
        return result_number();
    };
    EXPECT_EQ(call_str("apple"), 1);
    EXPECT_EQ(call_str("pear"), 2);
    EXPECT_EQ(call_str("zebra"), 3);
    EXPECT_EQ(call_str("never shared anywhere"), -1);

    std::string err = caught_error([&] {
        push_real(1.5f);
        apply("sorted", ob, 1, ORIGIN_DRIVER);
    });
    EXPECT_EQ(err.substr(0, 35), "*Bad argument 1 to switch\nExpected:");
    // The number 0 has a case in this switch and was accepted above, but 1 raises an error instead
    // of taking the default.
    EXPECT_EQ(call(ob, "strings", {1}), "*Bad argument 1 to switch\nExpected: string Got: 1.\n");
}

// Regression: a sorted table of 8192 entries or more used a size code the
// interpreter did not accept and stopped the driver.
TEST_F(InterpSwitch, LargeSortedTable) {
    test_program tp;
    std::vector<switch_case> cases;
    // Keys are the multiples of 3, which leaves gaps to miss in, and 8200 entries lie just above
    // 8192 = 2^13.
    for (int i = 0; i < 8200; i++) cases.push_back({i * 3, i * 3, i % 7});
    tp.fn("big", 1, 0, [&](code_buf& c, test_program& p) { emit_sorted_switch(c, cases, false, &p, nullptr); });
    object* ob = make_test_object(tp.build(), "test/bigswitch");
    // Bytes 0 to 2 are OP_LOCAL, its operand and OP_SWITCH, so the type byte is at 3.
    EXPECT_EQ(ob->prog->code[3], 0xf0 + 13);   // the size code of 8192 .. 16383 entries
    // The hits cover both ends of the table and the neighbouring entries 4095 and 4096; the misses
    // lie inside a gap, above the last key and below the first. For 3 * 4096 the result is 4096 %
    // 7 = 1.
    for (int v : {0, 3, 3 * 4095, 3 * 4096, 3 * 8191, 3 * 8199, 1, 3 * 8200, -3}) {
        SCOPED_TRACE(v);
        ASSERT_EQ(call(ob, "big", {v}), "");
        EXPECT_EQ(result_number(), v >= 0 && v % 3 == 0 && v / 3 < 8200 ? (v / 3) % 7 : -1);
    }
}

class InterpCalls : public InterpTest {};

TEST_F(InterpCalls, ArgumentsLocalsAndVarargs) {
    test_program tp;
    // args3(a, b, c) with one local: returns ({ a, b, c, local })
    tp.fn("args3", 3, 1, [](code_buf& c, test_program&) {
        // Each operand byte after the count packs a kind and an index; slots 0 to 2 are the
        // arguments and 3 is the function's own local.
        c.op(OP_PUSH).u8(4).u8(PUSH_LOCAL | 0).u8(PUSH_LOCAL | 1).u8(PUSH_LOCAL | 2).u8(PUSH_LOCAL | 3);
        c.op(OP_AGGREGATE).u16(4).op(OP_RETURN);
    });
    // rest(a, ...b): returns b
    tp.fn("rest", 2, 0, [](code_buf& c, test_program&) { c.op(OP_LOCAL).u8(1).op(OP_RETURN); },
          DECL_VISIBLE | FUNC_TRUE_VARARGS);
    // caller(): args3(1, 2) through "call"
    tp.fn("caller", 0, 0, [](code_buf& c, test_program& p) {
        c.op(OP_CONST1).op(OP_BYTE).u8(2).op(OP_CALL).u16(p.index("args3")).u8(2).op(OP_RETURN);
    });
    // spread(arr): ({ 1, arr..., 2 }) with "expand_varargs"
    tp.fn("spread", 1, 0, [](code_buf& c, test_program&) {
        // The operand 0 picks the array on top of the stack. The aggregate below is written for
        // three values, so its count has to grow with the expansion: three elements give an array
        // of 3 + 2 = 5.
        c.op(OP_CONST1).op(OP_LOCAL).u8(0).op(OP_EXPAND_VARARGS).u8(0).op(OP_BYTE).u8(2);
        c.op(OP_AGGREGATE).u16(3).op(OP_RETURN);
    });
    // last(x): the last use of a local moves it to the stack.
    tp.fn("last", 1, 0, [](code_buf& c, test_program&) { c.op(OP_TRANSFER_LOCAL).u8(0).op(OP_RETURN); });
    tp.fn("timed", 0, 0, [](code_buf& c, test_program&) {
        c.op(OP_TIME_EXPRESSION).op(OP_END_TIME_EXPRESSION).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/calls");

    // An ASSERT in here leaves the lambda only, and the test goes on. undefined_tail asks in
    // addition that the last item carries the undefined mark.
    auto items = [&](std::initializer_list<int> want, bool undefined_tail = false) {
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->type, T_ARRAY);
        ASSERT_EQ(result->u.arr->size, want.size());
        int i = 0;
        for (int w : want) EXPECT_EQ(num(result->u.arr->item[i++]), w);
        if (undefined_tail) {
            EXPECT_EQ(result->u.arr->item[want.size() - 1].subtype, T_UNDEFINED);
        }
    };
    ASSERT_EQ(call(ob, "args3", {1, 2, 3}), "");
    items({1, 2, 3, 0}, true);
    ASSERT_EQ(call(ob, "args3", {1}), "");   // missing arguments read as undefined
    items({1, 0, 0, 0});
    EXPECT_EQ(result->u.arr->item[1].subtype, T_UNDEFINED);
    ASSERT_EQ(call(ob, "args3", {1, 2, 3, 4, 5}), "");   // extra ones are dropped
    items({1, 2, 3, 0});
    ASSERT_EQ(call(ob, "caller"), "");
    items({1, 2, 0, 0});

    // The last parameter collects the surplus arguments: (7, 8, 9) gives ({ 8, 9 }). With none
    // left over, as for (7) and (), it is an empty array rather than 0.
    ASSERT_EQ(call(ob, "rest", {7}), "");
    items({});
    ASSERT_EQ(call(ob, "rest", {7, 8, 9}), "");
    items({8, 9});
    ASSERT_EQ(call(ob, "rest"), "");
    items({});

    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        std::string err = caught_error([&] {
            push_refed_array(allocate_array(n));
            result = apply("spread", ob, 1, ORIGIN_DRIVER);
        });
        ASSERT_EQ(err, "");
        ASSERT_EQ(result->u.arr->size, n + 2);
        EXPECT_EQ(num(result->u.arr->item[n + 1]), 2);
    }
    EXPECT_EQ(caught_error([&] {
                  push_number(4);
                  apply("spread", ob, 1, ORIGIN_DRIVER);
              }),
              "*Item being expanded with ... is not an array\n");

    std::string err = caught_error([&] {
        copy_and_push_string("moved");
        result = apply("last", ob, 1, ORIGIN_DRIVER);
    });
    ASSERT_EQ(err, "");
    ASSERT_EQ(result->type, T_STRING);
    EXPECT_STREQ(result->u.string, "moved");
    // A count of 1 shows that the result is the sole holder, with no reference left over from the
    // local.
    EXPECT_EQ(string_header_of(result->u.string)->ref, 1);

    ASSERT_EQ(call(ob, "timed"), "");
    EXPECT_GE(result_number(), 0);
}

TEST_F(InterpCalls, InheritedFunctionsAndVariables) {
    test_program base;
    base.file = "test/base.c";
    base.own_vars = 1;
    // base_get(): returns global 0 of the base program.
    base.fn("base_get", 0, 0, [](code_buf& c, test_program&) { c.op(OP_GLOBAL).u8(0).op(OP_RETURN); });
    base.fn("base_seven", 0, 0, [](code_buf& c, test_program&) { c.op(OP_BYTE).u8(7).op(OP_RETURN); });
    program* bp = base.build();

    test_program child;
    child.file = "test/child.c";
    child.parent = bp;
    child.own_vars = 1;
    int base_seven = 0;
    // The index is looked up in the built table instead of being taken from the order of the fn()
    // calls.
    for (int i = 0; i < bp->num_own_functions; i++)
        if (std::string(bp->functions[i].name) == "base_seven") base_seven = i;
    child.fn("via_inherit", 0, 0, [base_seven](code_buf& c, test_program&) {
        c.op(OP_CALL_INHERITED).u8(0).u16(base_seven).u8(0).op(OP_RETURN);
    });
    // via_index(): "call" with the inherited function's index.
    child.fn("via_index", 0, 0, [base_seven](code_buf& c, test_program&) {
        // The same index works in the child's own numbering, since the parent's functions come
        // before the child's.
        c.op(OP_CALL).u16(base_seven).u8(0).op(OP_RETURN);
    });
    // The parent's variable takes slot 0 and the child's own follows at 1, so the two getters must
    // return 100 and 200 from the same object.
    child.fn("own_get", 0, 0, [](code_buf& c, test_program&) { c.op(OP_GLOBAL).u8(1).op(OP_RETURN); });
    object* ob = make_test_object(child.build(), "test/child");
    ob->variables[0] = svalue{T_NUMBER, 0, {.number = 100}};
    ob->variables[1] = svalue{T_NUMBER, 0, {.number = 200}};

    struct Case { const char* fn; int want; };
    for (const Case& k : {Case{"via_inherit", 7}, Case{"via_index", 7}, Case{"base_seven", 7},
                          Case{"base_get", 100}, Case{"own_get", 200}}) {
        SCOPED_TRACE(k.fn);
        ASSERT_EQ(call(ob, k.fn), "");
        EXPECT_EQ(result_number(), k.want);
    }
    // The count is kept in the parent's function entry even though the calls were made on a child
    // object.
    EXPECT_GT(bp->functions[base_seven].calls, 0u);
}

TEST_F(InterpCalls, UndefinedFunctionCalled) {
    test_program tp;
    // The body would return 0, so the error for "caller" shows that the flag is looked at before
    // any of it runs.
    tp.fn("missing", 0, 0, [](code_buf& c, test_program&) { c.op(OP_RETURN_ZERO); }, FUNC_UNDEFINED);
    tp.fn("caller", 0, 0, [](code_buf& c, test_program& p) {
        c.op(OP_CALL).u16(p.index("missing")).u8(0).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/undefined");
    EXPECT_EQ(call(ob, "caller"), "*Undefined function called: missing\n");
    EXPECT_EQ(call(ob, "missing"), "");   // not callable by name: apply finds nothing
    EXPECT_EQ(result, nullptr);
}

class InterpLimits : public InterpTest {};

TEST_F(InterpLimits, FiftyFramesAndNoMore) {
    test_program tp;
    // depth(n): n ? depth(n - 1) : 0
    tp.fn("depth", 1, 0, [](code_buf& c, test_program& p) {
        c.op(OP_LOCAL).u8(0).op(OP_BRANCH_WHEN_NON_ZERO);
        size_t nz = c.fwd();
        c.op(OP_CONST0).op(OP_RETURN);
        c.land(nz);
        c.op(OP_LOCAL).u8(0).op(OP_CONST1).op(OP_SUBTRACT);
        c.op(OP_CALL).u16(p.index("depth")).u8(1).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/depth");
    // The driver's apply is the first frame: depth(49) uses all 50.
    EXPECT_EQ(call(ob, "depth", {49}), "");
    // depth(n) needs n + 1 frames, so this one asks for a 51st; the flag must read 0 again once
    // the error has been caught.
    EXPECT_EQ(call(ob, "depth", {50}), "*Too deep recursion.\n");
    EXPECT_EQ(too_deep_error, 0);
    EXPECT_EQ(call(ob, "depth", {10}), "");   // usable again
}

TEST_F(InterpLimits, ValueStackOverflow) {
    test_program tp;
    tp.fn("flood", 0, 0, [](code_buf& c, test_program&) {
        size_t top = c.here();
        // Each round pushes a value and pops none, so the stack has to run out before the
        // evaluation budget does for the expected message to appear.
        c.op(OP_CONST1).op(OP_BBRANCH).back(top);
    });
    tp.fn("packed", 0, 0, [](code_buf& c, test_program&) {
        size_t top = c.here();
        // One instruction adds three values here, so the limit has to be noticed when the stack
        // grows by more than one slot at a time.
        c.op(OP_PUSH).u8(3).u8(PUSH_NUMBER | 1).u8(PUSH_NUMBER | 2).u8(PUSH_NUMBER | 3);
        c.op(OP_BBRANCH).back(top);
    });
    object* ob = make_test_object(tp.build(), "test/flood");
    EXPECT_EQ(call(ob, "flood"), "*stack overflow");
    EXPECT_EQ(call(ob, "packed"), "*stack overflow");
    EXPECT_EQ(too_deep_error, 0);
}

TEST_F(InterpLimits, EvaluationCostIsCountedInInstructions) {
    test_program tp;
    tp.fn("forever", 0, 0, [](code_buf& c, test_program&) {
        size_t top = c.here();
        c.op(OP_BBRANCH).back(top);
    });
    tp.fn("ten", 0, 0, [](code_buf& c, test_program&) {
        // Nine rounds of two instructions and the return make 19, hence 100 - 19 = 81 left over; a
        // budget of 19 is just enough and 18 is not.
        for (int i = 0; i < 9; i++) c.op(OP_CONST0).op(OP_POP);
        c.op(OP_RETURN_ZERO);
    });
    object* ob = make_test_object(tp.build(), "test/forever");
    set_eval(1000);
    EXPECT_EQ(call(ob, "forever"), "*Too long evaluation. Execution aborted.\n");
    EXPECT_EQ(max_eval_error, 0);
    set_eval(100);
    ASSERT_EQ(call(ob, "ten"), "");
    EXPECT_EQ(get_eval(), 100 - 19);
    set_eval(19);
    EXPECT_EQ(call(ob, "ten"), "");
    set_eval(18);
    EXPECT_EQ(call(ob, "ten"), "*Too long evaluation. Execution aborted.\n");
}

// Where the budget runs out is exact: with a budget of n instructions the
// (n+1)th is not run.  Each round of x++ is three instructions, the
// increment the second of them.
TEST_F(InterpLimits, BudgetStopsAtTheExactInstruction) {
    test_program tp;
    tp.own_vars = 1;
    tp.fn("count", 0, 0, [](code_buf& c, test_program&) {
        size_t top = c.here();
        c.op(OP_GLOBAL_LVALUE).u8(0).op(OP_INC).op(OP_BBRANCH).back(top);
    });
    object* ob = make_test_object(tp.build(), "test/count");
    // The increment of round r is instruction 3r - 1, so rounds = (budget + 1) / 3 rounded down: 4
    // gives 1, 5 gives 2, 100 gives 33 and 101 gives 34.
    struct { int budget, rounds; } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {100, 33}, {101, 34}, {102, 34}};
    for (auto c : cases) {
        // The global keeps its value between calls, so each row starts it from 0 again.
        free_svalue(&ob->variables[0]);
        ob->variables[0] = const0;
        set_eval(c.budget);
        EXPECT_EQ(call(ob, "count"), "*Too long evaluation. Execution aborted.\n") << c.budget;
        EXPECT_EQ(num(ob->variables[0]), c.rounds) << c.budget;
    }
    set_eval(10000000);
}

// The trace of recent instructions as last_instructions() writes it, with
// each address given as its offset in `code` (the addresses themselves
// change from run to run).
std::string relative_trace(const std::string& log, const uint8_t* code) {
    size_t at = log.find("Recent instruction trace:\n");
    if (at == std::string::npos) return "no trace in: " + log;
    std::string out;
    // The trace prints six hex digits of each address, so the base is cut to the same 24 bits.
    // Masking the difference keeps it right when the low digits wrap: base fffff0 and address
    // 000004 give +20.
    unsigned long base = reinterpret_cast<uintptr_t>(code) & 0xffffff;
    for (size_t i = at + 26; i < log.size();) {
        size_t end = log.find('\n', i);
        std::string line = log.substr(i, end - i);
        // The trace ends at the first line that is too short or has no colon after six characters.
        if (line.size() < 8 || line[6] != ':') break;
        unsigned long addr = std::stoul(line.substr(0, 6), nullptr, 16);
        out += "+" + std::to_string((addr - base) & 0xffffff) + line.substr(6) + "\n";
        i = end + 1;
    }
    return out;
}

// The last 60 instructions, oldest first: address, code (a prefixed efun
// call shows the efun's code), the operand of one-, two- and four-byte
// operand instructions, the name and the stack depth plus one.  The same
// text comes out after the program has been freed and its memory reused.
TEST_F(InterpLimits, TraceOfTheLastSixtyInstructionsWordForWord) {
    test_program tp;
    tp.fn("spin", 0, 1, [](code_buf& c, test_program& p) {
        // The counter starts at 12 and the body runs before the first test, so there are 13 rounds
        // of nine instructions, more than enough to fill the 60 places.
        c.op(OP_BYTE).u8(12).op(OP_VOID_ASSIGN_LOCAL).u8(0);
        size_t top = c.here();
        // These take five, three and two bytes, which puts the next instruction at offset 14. The
        // byte 200 shows up as -56 in the trace because it is printed as a signed 8-bit value.
        c.op(OP_NUMBER).i32(-70000).op(OP_SHORT_INT).u16(300).op(OP_BYTE).u8(200);
        c.op(OP_CALL_EFUN0).u8(227 - EFUN_PREFIX_BASE);   // this_object()
        c.op(OP_POP).op(OP_POP).op(OP_POP).op(OP_POP);
        c.op(OP_WHILE_DEC).u8(0).back(top);
        // "Trying to put string in int"
        c.op(OP_SHORT_STRING).u8(p.str("oops")).op(OP_BYTE).u8(T_NUMBER).op(OP_TYPE_CHECK).op(OP_RETURN);
    });
    program* prog = tp.build();
    object* ob = make_test_object(prog, "test/trace60");
    EXPECT_EQ(call(ob, "spin"), "*Trying to put string in int\n");
    testing::internal::CaptureStderr();
    last_instructions();
    std::string log = testing::internal::GetCapturedStderr();
    const uint8_t* code = prog->code;
    std::string trace = relative_trace(log, code);
    const std::string round =
        "+4:   9   -70000 number                    (1)\n"
        "+9:   8      300 efun8                     (2)\n"
        "+12:  11      -56 byte                      (3)\n"
        "+14: 227        2 this_object               (4)\n"
        "+16:   1          pop                       (5)\n"
        "+17:   1          pop                       (4)\n"
        "+18:   1          pop                       (3)\n"
        "+19:   1          pop                       (2)\n"
        "+20:  36          while_dec                 (1)\n";
    // The 60 lines split into 3 for the ending, 54 for six full rounds and 3 for the tail of the
    // round before them.
    std::string want =
        "+18:   1          pop                       (3)\n"
        "+19:   1          pop                       (2)\n"
        "+20:  36          while_dec                 (1)\n";
    for (int i = 0; i < 6; i++) want += round;
    want +=
        "+24:  14        0 short_string              (1)\n"
        "+26:  11        2 byte                      (2)\n"
        "+28: 119          efun119                   (3)\n";
    EXPECT_EQ(trace, want);

    // Free the object and its program, and fill the memory it had.
    clear_apply_cache();
    ob->flags |= O_DESTRUCTED;
    free_object(ob, "test");
    test_objects().clear();
    test_programs().clear();
    // Read before free_prog(), since the size is stored in the program itself.
    size_t size = prog->total_size;
    free_prog(prog);
    std::vector<void*> blocks;
    // The blocks have the program's size and are held until the second dump is done, which makes
    // it likely that one of them covers its old memory with 0xee.
    for (int i = 0; i < 64; i++) {
        void* b = malloc(size);
        memset(b, 0xee, size);
        blocks.push_back(b);
    }
    testing::internal::CaptureStderr();
    last_instructions();
    std::string again = testing::internal::GetCapturedStderr();
    for (void* b : blocks) free(b);
    // Here code no longer points to a program and serves as a number only, for the same offsets as
    // before. Equal text shows that the trace keeps what it needs outside the program.
    EXPECT_EQ(relative_trace(again, code), trace);
}

}  // namespace

namespace {

// A termination request that arrives while LPC code loops must end the
// process at the loop's next safe point, not run LPC code in the handler.
TEST(InterpSignalsDeathTest, TerminationStopsALoopingEvaluation) {
    // The statement runs in a child process. The signal is raised before the call, so the request
    // is already pending when the loop starts, and the large budget keeps the loop from ending by
    // itself first. Leaving by _exit(9) would count as a death too, so it is the text on stderr
    // that tells a proper termination from a loop that merely came back.
    EXPECT_DEATH(
        {
            if (!htable_size) init_strings(1024);
            reset_machine(1);
            set_eval(2000000000);
            test_program tp;
            // spin(): for (;;) ;
            tp.fn("spin", 0, 0, [](code_buf& c, test_program&) {
                size_t top = c.here();
                c.op(OP_BBRANCH).back(top);
            });
            object* ob = make_test_object(tp.build(), "test/spin");
            install_signal_handlers();
            raise(SIGTERM);
            error_context econ;
            if (save_context(&econ)) {
                // An unwinding error is swallowed, so that this path reaches _exit(9) and fails
                // the match on the message.
                try {
                    apply("spin", ob, 0, ORIGIN_DRIVER);
                } catch (const lpc_unwind&) {
                }
            }
            _exit(9);
        },
        "Process terminated");
}

}  // namespace
