// Tests of the interpreter loop on hand-assembled programs: branches,
// loops, foreach, switch, calls and returns, frames and the hard limits.
#include "interp_fixture.h"

#include <string>

namespace {

// Returns the number in slot v, failing the test for anything else.
int num(const svalue& v) {
    // A non-fatal check, since an ASSERT cannot stand in a function that returns a value; after a
    // mismatch the union is still read as a number.
    EXPECT_EQ(v.type, T_NUMBER);
    return v.u.number;
}

class InterpLoop : public InterpTest {};

TEST_F(InterpLoop, BranchesAndLogicalOperators) {
    test_program tp;
    // max(a, b): branch_ge jumps when a >= b.
    tp.fn("max", 2, 0, [](code_buf& c, test_program&) {
        // With (3, 9) the test 3 >= 9 fails and control falls through to push b, 9; with (9, 3) it
        // jumps to the landing point and pushes a. Equal values jump too.
        c.op(OP_LOCAL).u8(0).op(OP_LOCAL).u8(1).op(OP_BRANCH_GE);
        size_t ge = c.fwd();
        c.op(OP_LOCAL).u8(1).op(OP_RETURN);
        c.land(ge);
        c.op(OP_LOCAL).u8(0).op(OP_RETURN);
    });
    // either(a, b) = a || b;  both(a, b) = a && b
    tp.fn("either", 2, 0, [](code_buf& c, test_program&) {
        // The landing point holds only a return, so the jump must leave the left value on the
        // stack: either(4, 7) returns that 4, while either(0, 7) falls through and returns the 7
        // pushed next.
        c.op(OP_LOCAL).u8(0).op(OP_LOR);
        size_t l = c.fwd();
        c.op(OP_LOCAL).u8(1);
        c.land(l);
        c.op(OP_RETURN);
    });
    tp.fn("both", 2, 0, [](code_buf& c, test_program&) {
        // The mirror case: both(0, 7) jumps with its 0 still on the stack, both(4, 7) falls
        // through to b and returns 7.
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
        // An empty string means no error was raised; the ASSERT ends the test otherwise, before
        // the result of a failed call is read.
        ASSERT_EQ(call(ob, k.fn, k.args), "");
        EXPECT_EQ(result_number(), k.want);
    }
}

TEST_F(InterpLoop, FusedLoopsAndRecursion) {
    test_program tp;
    // count(n): for (i = 0; i < n; i++) ; return i;
    tp.fn("count", 1, 1, [](code_buf& c, test_program&) {
        // The loop is entered at its condition, so a bound of 0 or less skips the body: count(-3)
        // tests 0 < -3 and returns 0. Local 1 is i, the slot after the one argument, and nothing
        // here sets it because locals start out reading as 0.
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
        // The value is tested before it is lowered: from 1 the first test sees 1, stores 0 and
        // runs the body, the second sees 0, stores -1 and stops, giving ({ 1, -1 }).
        c.op(OP_WHILE_DEC).u8(0).back(body);
        c.op(OP_LOCAL).u8(1).op(OP_LOCAL).u8(0).op(OP_AGGREGATE).u16(2).op(OP_RETURN);
    });
    // sum(n) = n == 0 ? 0 : n + sum(n - 1)
    tp.fn("sum", 1, 0, [](code_buf& c, test_program& p) {
        c.op(OP_LOCAL).u8(0).op(OP_BRANCH_WHEN_NON_ZERO);
        size_t nz = c.fwd();
        c.op(OP_CONST0).op(OP_RETURN);
        c.land(nz);
        // This n stays on the stack below the argument and then the result of the inner call,
        // where the add finds it. sum(40) nests 41 calls and yields 40 * 41 / 2 = 820.
        c.op(OP_LOCAL).u8(0);
        c.op(OP_LOCAL).u8(0).op(OP_CONST1).op(OP_SUBTRACT);
        c.op(OP_CALL).u16(p.index("sum")).u8(1);
        c.op(OP_ADD).op(OP_RETURN);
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
        // The block returning 1 lies ahead of the test, so that the condition's backward jump has
        // somewhere to go; 1 proves the jump was taken and 0 that control fell through.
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
        c.op(OP_LOOP_INCR).u8(0).op(OP_LOCAL).u8(0).op(OP_RETURN);
    });
    tp.fn("decr", 1, 0, [](code_buf& c, test_program&) {
        c.op(OP_WHILE_DEC).u8(0);
        size_t at = c.here();
        c.u16(0);   // a jump back to the offset itself is never taken here
        (void)at;
        c.op(OP_LOCAL).u8(0).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/loop_kinds");

    // Marked STRING_CONSTANT because the text is a literal, which has no reference count and is
    // not to be freed; the const_cast only satisfies the field's type.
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
        // Pushing and calling both happen inside the lambda, so an error raised by either one
        // comes back as text.
        std::string err = caught_error([&] {
            for (const svalue& v : k.args) {
                check_stack_room(1);
                // The slot above sp holds no live value, so nothing is freed before the copy.
                // Pushing left to right makes the first argument local 0.
                assign_svalue_no_free(++sp, &v);
            }
            result = apply(k.fn, ob, static_cast<int>(k.args.size()), ORIGIN_DRIVER);
        });
        EXPECT_EQ(err, k.err);
        // Rows that expect an error have no result to compare; their want of 0 is a filler.
        if (!*k.err) {
            EXPECT_EQ(result_number(), k.want);
        }
    }
}

}  // namespace
