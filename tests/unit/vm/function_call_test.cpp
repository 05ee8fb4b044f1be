// Tests of calling function pointers of every kind on hand-assembled
// programs: bound arguments, extra and missing arguments of functionals,
// efun pointers and their argument checks, protected calls and the room
// test for bound arguments.
#include "interp_fixture.h"

#include <string>

#include "efuns/efun_routines.h"
#include "vm/efun_table.h"
#include "vm/function.h"

namespace {

class OpsFunctionCall : public InterpTest {
protected:
    object* ob = nullptr;
    test_program tp;

    // sub(a, b) = a - b; proto() is only declared; mk_sum() returns
    // (: $1 + $2 :); mk_capture() returns (: $1 - $2 :) with 5 bound in
    // front; mk_fail() returns (: 1 / 0 :).
    void SetUp() override {
        InterpTest::SetUp();
        tp.fn("sub", 2, 0, [](code_buf& c, test_program&) {
            c.op(OP_LOCAL).u8(0).op(OP_LOCAL).u8(1).op(OP_SUBTRACT).op(OP_RETURN);
        });
        tp.fn("proto", 0, 0, [](code_buf& c, test_program&) { c.op(OP_RETURN_ZERO); },
              DECL_VISIBLE | FUNC_PROTOTYPE);
        auto functional = [](code_buf& c, int bound, int args, std::vector<int> body) {
            if (bound)
                c.op(OP_BYTE).u8(bound).op(OP_AGGREGATE).u16(1);
            else
                c.op(OP_CONST0);
            c.op(OP_FUNCTION_CONSTRUCTOR).u8(FPK_FUNCTIONAL).u8(args).u16(static_cast<int>(body.size()));
            for (int b : body)
                c.u8(b);
            c.op(OP_RETURN);
        };
        tp.fn("mk_sum", 0, 0, [functional](code_buf& c, test_program&) {
            functional(c, 0, 2, {OP_LOCAL, 0, OP_LOCAL, 1, OP_ADD, OP_RETURN});
        });
        tp.fn("mk_capture", 0, 0, [functional](code_buf& c, test_program&) {
            functional(c, 5, 1, {OP_LOCAL, 0, OP_LOCAL, 1, OP_SUBTRACT, OP_RETURN});
        });
        tp.fn("mk_fail", 0, 0, [functional](code_buf& c, test_program&) {
            functional(c, 0, 0, {OP_CONST1, OP_CONST0, OP_DIVIDE, OP_RETURN});
        });
        ob = make_test_object(tp.build(), "test/owner");
    }

    // The pointer made by calling `maker` in the object (a new reference).
    funp* made_by(const char* maker) {
        EXPECT_EQ(call(ob, maker), "");
        EXPECT_EQ(apply_ret_value.type, T_FUNCTION);
        funp* f = apply_ret_value.u.fp;
        f->ref++;
        return f;
    }

    // Makes a pointer as code running in the object would.
    template <class F>
    funp* made_in_object(F make) {
        current_object = ob;
        current_prog = ob->prog;
        function_index_offset = variable_index_offset = 0;
        funp* f = make();
        current_object = nullptr;
        current_prog = nullptr;
        return f;
    }

    // Calls f with the numbers as arguments; returns the result's text
    // (a number, "0u" for undefined) or the error.
    std::string call_fp(funp* f, std::vector<int> args) {
        std::string out;
        std::string err = caught_error([&] {
            for (int a : args)
                push_number(a);
            svalue* r = call_function_pointer(f, static_cast<int>(args.size()));
            out = r->type == T_NUMBER ? std::to_string(r->u.number) + (r->subtype ? "u" : "")
                                      : "type " + std::to_string(r->type);
        });
        return err.empty() ? out : err;
    }
};

}  // namespace

TEST_F(OpsFunctionCall, LocalPointerGetsBoundArgumentsFirst) {
    funp* f = made_in_object([&] {
        svalue bound;
        bound.type = T_ARRAY;
        bound.subtype = 0;
        bound.u.arr = allocate_empty_array(1);
        bound.u.arr->item[0] = const1;
        bound.u.arr->item[0].u.number = 10;
        funp* p = make_lfun_funp(tp.index("sub"), &bound);
        free_svalue(&bound);
        return p;
    });
    EXPECT_EQ(call_fp(f, {3}), "7");      // sub(10, 3)
    EXPECT_EQ(call_fp(f, {3, 1}), "7");   // the extra argument is dropped
    free_funp(f);
}

TEST_F(OpsFunctionCall, UndefinedLocalFunction) {
    funp* f = made_in_object([&] { return make_lfun_funp(tp.index("proto"), &const0); });
    EXPECT_EQ(call_fp(f, {}), "*Undefined lfun pointer called: proto\n");
    free_funp(f);
}

TEST_F(OpsFunctionCall, FunctionalsDropExtraAndFillMissingArguments) {
    funp* sum = made_by("mk_sum");
    EXPECT_EQ(sum->kind, FP_FUNCTIONAL);
    EXPECT_EQ(call_fp(sum, {1, 2}), "3");
    EXPECT_EQ(call_fp(sum, {1, 2, 99}), "3");
    EXPECT_EQ(call_fp(sum, {4}), "4");   // $2 reads as undefined 0
    funp* cap = made_by("mk_capture");
    EXPECT_EQ(cap->f.functional.num_args, 2);   // 1 declared + 1 bound
    EXPECT_EQ(call_fp(cap, {4}), "1");         // 5 - 4: the bound value comes first
    free_funp(sum);
    free_funp(cap);
}

TEST_F(OpsFunctionCall, ProtectedCallGivesNullAndKeepsTheStack) {
    funp* f = made_by("mk_fail");
    svalue* before = sp;
    push_number(1);
    push_number(2);
    EXPECT_EQ(safe_call_function_pointer(f, 2), nullptr);
    EXPECT_EQ(sp, before);
    EXPECT_EQ(csp, control_stack_empty);
    EXPECT_EQ(call_fp(f, {}), "*Division by zero\n");
    free_funp(f);
}

TEST_F(OpsFunctionCall, EfunPointerArgumentChecks) {
    funp* sz = made_in_object([] { return make_efun_funp(EFUN_sizeof, &const0); });
    EXPECT_EQ(call_fp(sz, {}), "*Too few arguments to efun sizeof in efun pointer.\n");
    EXPECT_EQ(call_fp(sz, {1, 2}), "*Too many arguments to efun sizeof in efun pointer.\n");
    free_funp(sz);
    // Bound arguments come in front of the call's own: the bound 5 is
    // argument 1 of explode and fails its string check.
    funp* ex = made_in_object([] {
        svalue bound = {T_ARRAY, 0, {.arr = allocate_empty_array(1)}};
        bound.u.arr->item[0] = const1;
        bound.u.arr->item[0].u.number = 5;
        funp* p = make_efun_funp(EFUN_explode, &bound);
        free_svalue(&bound);
        return p;
    });
    std::string r = call_fp(ex, {7});
    EXPECT_EQ(r.substr(0, r.find(" Got: ")), "*Bad argument 1 to explode()\nExpected: string");
    free_funp(ex);
    // A missing last argument that defaults to the current object is the
    // owner: the object check passes and the efun itself runs.
    funp* fn = made_in_object([] { return make_efun_funp(EFUN_file_name, &const0); });
    r = call_fp(fn, {});
    EXPECT_EQ(r.find("Bad argument"), std::string::npos) << r;
    EXPECT_EQ(r.find("Too few"), std::string::npos) << r;
    free_funp(fn);
}

// Bound arguments are pushed only after a room test: a call near the top
// of the value stack raises "stack overflow" and the machine stays usable.
TEST_F(OpsFunctionCall, BoundArgumentsTestStackRoom) {
    funp* f = made_in_object([&] {
        svalue bound = {T_ARRAY, 0, {.arr = allocate_array(40)}};
        funp* p = make_lfun_funp(tp.index("sub"), &bound);
        free_svalue(&bound);
        return p;
    });
    std::string err = caught_error([&] {
        while (sp < end_of_stack - 20)
            push_number(0);
        call_function_pointer(f, 0);
    });
    EXPECT_EQ(err, "*stack overflow");
    too_deep_error = 0;
    EXPECT_EQ(sp, base_sp);
    EXPECT_EQ(csp, control_stack_empty);
    free_funp(f);
    funp* g = made_in_object([&] { return make_lfun_funp(tp.index("sub"), &const0); });
    EXPECT_EQ(call_fp(g, {9, 4}), "5");
    free_funp(g);
}

TEST_F(OpsFunctionCall, EvaluateCallsAndReleasesThePointer) {
    funp* sum = made_by("mk_sum");
    std::string out;
    EXPECT_EQ(caught_error([&] {
                  push_refed_funp(sum);
                  push_number(20);
                  push_number(22);
                  st_num_arg = 3;
                  f__evaluate();
                  out = std::to_string(sp->u.number);
                  pop_stack();
              }),
              "");
    EXPECT_EQ(out, "42");
}

TEST_F(OpsFunctionCall, BoundFunctionalRunsInItsNewOwner) {
    object* other = make_test_object(ob->prog, "test/other");
    funp* sum = made_by("mk_sum");
    funp* moved = bind_funp(sum, other);   // takes our reference to sum
    EXPECT_EQ(moved->owner, other);
    EXPECT_EQ(call_fp(moved, {2, 5}), "7");
    free_funp(moved);
}

TEST_F(OpsFunctionCall, SimulEfunPointerGoesThroughTheSimulEfunTable) {
    funp* f = made_in_object([] { return make_simul_funp(0, &const0); });
    EXPECT_EQ(call_fp(f, {1}), "*Function is no longer a simul_efun.\n");
    free_funp(f);
}
