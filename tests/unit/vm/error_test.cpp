// Tests of errors, catch, throw, the unwind, the master's error handler
// and the trace written to the debug log.
#include "interp_fixture.h"

#include <string>

namespace {

// A wrong type is reported with EXPECT_EQ, since gtest's ASSERT_ macros need a function returning
// void. The number field is therefore read even after a mismatch, and the test goes on.
int num(const svalue& v) {
    EXPECT_EQ(v.type, T_NUMBER);
    return v.u.number;
}

// fail(): raises "Trying to put string in int\n" through "type_check".
void emit_fail(code_buf& c, test_program& p) {
    // The string is pushed first and the wanted type second, so the check sees a string where
    // T_NUMBER is asked for. It raises the error, and OP_RETURN is not reached.
    c.op(OP_SHORT_STRING).u8(p.str("oops")).op(OP_BYTE).u8(T_NUMBER).op(OP_TYPE_CHECK).op(OP_RETURN);
}

// catch(<body>) followed by "return".
template <class B>
void emit_catch(code_buf& c, B body) {
    // OP_CATCH carries a forward offset that fwd() reserves and land() fills in once the body and
    // OP_END_CATCH are emitted, so it points just past the catch. The catch leaves its result on
    // the stack there: callers either return it or drop it with OP_POP. A body that runs to its
    // end must leave the stack level.
    c.op(OP_CATCH);
    size_t after = c.fwd();
    body();
    c.op(OP_END_CATCH);
    c.land(after);
}

// The number is emitted directly as an instruction byte by c.op(), so it has to agree with the
// driver's numbering of efuns.
constexpr int EFUN_THROW_CODE = 177;

// Builds one program in which each function is a small scenario, either raising an error or
// wrapping one in a catch. The tests call these functions by name and look at the returned error
// text, the result and the machine's global state.
class ErrorCatch : public InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        test_program tp;
        tp.fn("fail", 0, 0, emit_fail);
        tp.fn("catch_fail", 0, 0, [](code_buf& c, test_program& p) {
            // OP_POP would drop the value of fail() and keep the stack level. Here the error
            // leaves the catch before it is reached.
            emit_catch(c, [&] { c.op(OP_CALL).u16(p.index("fail")).u8(0).op(OP_POP); });
            c.op(OP_RETURN);
        });
        tp.fn("catch_nothing", 0, 0, [](code_buf& c, test_program&) {
            // The body completes without an error, so the catch yields 0; the pushed 1 is popped
            // again and does not become the result.
            emit_catch(c, [&] { c.op(OP_CONST1).op(OP_POP); });
            c.op(OP_RETURN);
        });
        // catch(throw(arg0))
        tp.fn("catch_throw", 1, 0, [](code_buf& c, test_program&) {
            emit_catch(c, [&] { c.op(OP_LOCAL).u8(0).op(EFUN_THROW_CODE); });
            c.op(OP_RETURN);
        });
        tp.fn("throw_alone", 0, 0, [](code_buf& c, test_program&) {
            // No catch surrounds this throw, so it turns into an ordinary error and the
            // OP_RETURN_ZERO after it is not reached.
            c.op(OP_CONST1).op(EFUN_THROW_CODE).op(OP_RETURN_ZERO);
        });
        // catch { return 5; } return 7;
        tp.fn("return_in_catch", 0, 0, [](code_buf& c, test_program&) {
            // The return runs before OP_END_CATCH, so the return itself has to remove the catch. A
            // result of 7 instead of 5 would mean that execution had gone on after the catch
            // rather than leaving the function.
            emit_catch(c, [&] { c.op(OP_BYTE).u8(5).op(OP_RETURN); });
            c.op(OP_POP).op(OP_BYTE).u8(7).op(OP_RETURN);
        });
        // catch { catch { return 5; } } return 7;
        tp.fn("return_in_inner_catch", 0, 0, [](code_buf& c, test_program&) {
            emit_catch(c, [&] {
                // Two catches are open when this return runs, and both must be removed by it.
                emit_catch(c, [&] { c.op(OP_BYTE).u8(5).op(OP_RETURN); });
                c.op(OP_POP);
            });
            c.op(OP_POP).op(OP_BYTE).u8(7).op(OP_RETURN);
        });
        // 1 + ({ catch_fail() }): values pushed before the catch survive it.
        tp.fn("values_around", 0, 0, [](code_buf& c, test_program& p) {
            // 1 and 2 are already on the stack when the called function catches its error. If the
            // unwind cut the stack too far, OP_AGGREGATE would not find its three values; the
            // expected result is an array of 1, 2 and the message.
            c.op(OP_CONST1).op(OP_BYTE).u8(2);
            c.op(OP_CALL).u16(p.index("catch_fail")).u8(0);
            c.op(OP_AGGREGATE).u16(3).op(OP_RETURN);
        });
        tp.fn("recurse", 0, 0, [](code_buf& c, test_program& p) {
            c.op(OP_CALL).u16(p.index("recurse")).u8(0).op(OP_RETURN);
        });
        tp.fn("catch_recurse", 0, 0, [](code_buf& c, test_program& p) {
            emit_catch(c, [&] { c.op(OP_CALL).u16(p.index("recurse")).u8(0).op(OP_POP); });
            c.op(OP_RETURN);
        });
        // deep_catch(n): n ? deep_catch(n - 1) : catch(1)
        tp.fn("deep_catch", 1, 0, [](code_buf& c, test_program& p) {
            // An argument of n gives n + 1 function frames before the catch is tried:
            // deep_catch(2) calls deep_catch(1), which calls deep_catch(0), and that last one
            // takes the branch to the catch. This lets a test choose exactly how full the control
            // stack is.
            c.op(OP_LOCAL).u8(0).op(OP_BRANCH_WHEN_ZERO);
            size_t z = c.fwd();
            c.op(OP_LOCAL).u8(0).op(OP_CONST1).op(OP_SUBTRACT);
            c.op(OP_CALL).u16(p.index("deep_catch")).u8(1).op(OP_RETURN);
            c.land(z);
            emit_catch(c, [&] { c.op(OP_CONST1).op(OP_POP); });
            c.op(OP_RETURN);
        });
        tp.fn("forever", 0, 0, [](code_buf& c, test_program&) {
            // The branch jumps back to its own start, so the loop ends only when the evaluation
            // cost runs out.
            size_t top = c.here();
            c.op(OP_BBRANCH).back(top);
        });
        tp.fn("catch_forever", 0, 0, [](code_buf& c, test_program& p) {
            emit_catch(c, [&] { c.op(OP_CALL).u16(p.index("forever")).u8(0).op(OP_POP); });
            c.op(OP_RETURN);
        });
        ob = make_test_object(tp.build(), "test/catch");
    }
    object* ob = nullptr;
};

TEST_F(ErrorCatch, CatchGivesTheMessageOrZero) {
    // call() returns the error text that reached the top level, or an empty string when none did.
    // A caught error therefore shows up in result and not in the returned text.
    ASSERT_EQ(call(ob, "catch_fail"), "");
    ASSERT_EQ(result->type, T_STRING);
    EXPECT_STREQ(result->u.string, "*Trying to put string in int\n");
    ASSERT_EQ(call(ob, "catch_nothing"), "");
    EXPECT_EQ(result_number(), 0);
    EXPECT_EQ(num(catch_value), 0);

    ASSERT_EQ(call(ob, "values_around"), "");
    ASSERT_EQ(result->u.arr->size, 3);
    EXPECT_EQ(num(result->u.arr->item[0]), 1);
    EXPECT_EQ(num(result->u.arr->item[1]), 2);
    EXPECT_EQ(result->u.arr->item[2].type, T_STRING);

    // Uncaught, the error reaches the top level.
    EXPECT_EQ(call(ob, "fail"), "*Trying to put string in int\n");
}

TEST_F(ErrorCatch, ThrowGivesTheValue) {
    ASSERT_EQ(call(ob, "catch_throw", {42}), "");
    EXPECT_EQ(result_number(), 42);
    // The mapping is made here so that its address is known. push_refed_mapping hands the
    // reference from the allocation to the stack, so the test does not free it.
    mapping* m = allocate_mapping(1);
    std::string err = caught_error([&] {
        push_refed_mapping(m);
        result = apply("catch_throw", ob, 1, ORIGIN_DRIVER);
    });
    ASSERT_EQ(err, "");
    ASSERT_EQ(result->type, T_MAPPING);
    // Comparing pointers shows that the catch yields the very mapping that was thrown, not a copy
    // with equal contents.
    EXPECT_EQ(result->u.map, m);
    EXPECT_EQ(call(ob, "throw_alone"), "*Throw with no catch.\n");
}

TEST_F(ErrorCatch, ReturnInsideCatchLeavesNoCatchBehind) {
    ASSERT_EQ(call(ob, "return_in_catch"), "");
    EXPECT_EQ(result_number(), 5);
    EXPECT_EQ(num(catch_value), 0);
    // Regression: a return from the inner of two catches left the outer
    // catch's context and run in place; the next error then unwound into
    // a frame that no longer existed.
    ASSERT_EQ(call(ob, "return_in_inner_catch"), "");
    EXPECT_EQ(result_number(), 5);
    // With the call finished, a context still in place would mean that one of the two catches was
    // left behind. The caught and uncaught errors that follow check that unwinding still works.
    EXPECT_EQ(current_error_context, nullptr);
    ASSERT_EQ(call(ob, "catch_fail"), "");
    EXPECT_STREQ(result->u.string, "*Trying to put string in int\n");
    EXPECT_EQ(call(ob, "fail"), "*Trying to put string in int\n");
}

TEST_F(ErrorCatch, RecursionInsideCatch) {
    ASSERT_EQ(call(ob, "catch_recurse"), "");
    ASSERT_EQ(result->type, T_STRING);
    EXPECT_STREQ(result->u.string, "*Too deep recursion.\n");
    // Regression: the too-deep flag stayed set after the catch, so later
    // unrelated errors skipped the master's error handler.
    EXPECT_EQ(too_deep_error, 0);

    // With the driver's apply, 49 calls fill all 50 frames: a catch there
    // cannot save a context.  One call less leaves room for its frame.
    ASSERT_EQ(call(ob, "deep_catch", {48}), "");
    // deep_catch(48) takes 49 function frames, one from the apply and 48 from calls, and the catch
    // takes the 50th. With 49 no frame is left for the catch, so its own error goes to the top
    // level.
    EXPECT_EQ(result_number(), 0);
    EXPECT_EQ(call(ob, "deep_catch", {49}), "*Can't catch too deep recursion error.\n");
}

TEST_F(ErrorCatch, EvaluationCostPassesThroughCatch) {
    // A small budget makes the endless loop run out quickly.
    set_eval(5000);
    EXPECT_EQ(call(ob, "catch_forever"), "*Can't catch eval cost too big error.\n");
    // The flag must be down again once the error has reached the top level, or later errors would
    // still be treated as cost overruns.
    EXPECT_EQ(max_eval_error, 0);
    // The loop has used up the budget, so it is refilled before more code is run.
    set_eval(5000);
    ASSERT_EQ(call(ob, "catch_fail"), "");   // the machine is usable again
    EXPECT_STREQ(result->u.string, "*Trying to put string in int\n");
}

// The master's error handler: error_handler(mapping, caught) records how
// it was called in the call counters of two marker functions.
class ErrorMaster : public InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        test_program mp;
        mp.file = "test/master.c";
        mp.fn("marker_caught", 0, 0, [](code_buf& c, test_program&) { c.op(OP_RETURN_ZERO); });
        mp.fn("marker_uncaught", 0, 0, [](code_buf& c, test_program&) { c.op(OP_RETURN_ZERO); });
        mp.fn("fail", 1, 0, [](code_buf& c, test_program& p) {
            // Checks its argument against the string type. The handler passes it the error
            // mapping, which gives the text "Trying to put mapping in string".
            c.op(OP_LOCAL).u8(0).op(OP_BYTE).u8(T_STRING).op(OP_TYPE_CHECK).op(OP_RETURN);
            (void)p;
        });
        // Local 1 is the caught flag: zero branches to the part that calls marker_uncaught, other
        // values fall through to marker_caught. The lambda reads handler_fails while the code is
        // being emitted, so the flag must be set before this SetUp runs.
        mp.fn("error_handler", 2, 0, [this](code_buf& c, test_program& p) {
            c.op(OP_LOCAL).u8(1).op(OP_BRANCH_WHEN_ZERO);
            size_t z = c.fwd();
            c.op(OP_CALL).u16(p.index("marker_caught")).u8(0);
            // The marker is called before the failing call, so its counter goes up even when the
            // handler ends in an error.
            if (handler_fails) c.op(OP_LOCAL).u8(0).op(OP_CALL).u16(p.index("fail")).u8(1);
            c.op(OP_RETURN);
            c.land(z);
            c.op(OP_CALL).u16(p.index("marker_uncaught")).u8(0);
            if (handler_fails) c.op(OP_LOCAL).u8(0).op(OP_CALL).u16(p.index("fail")).u8(1);
            c.op(OP_RETURN);
        });
        master = make_test_object(mp.build(), "test/master");
        master_ob = master;

        test_program tp;
        tp.fn("fail", 0, 0, emit_fail);
        tp.fn("catch_fail", 0, 0, [](code_buf& c, test_program& p) {
            emit_catch(c, [&] { c.op(OP_CALL).u16(p.index("fail")).u8(0).op(OP_POP); });
            c.op(OP_RETURN);
        });
        tp.fn("catch_throw", 0, 0, [](code_buf& c, test_program&) {
            emit_catch(c, [&] { c.op(OP_CONST1).op(EFUN_THROW_CODE); });
            c.op(OP_RETURN);
        });
        tp.fn("recurse", 0, 0, [](code_buf& c, test_program& p) {
            c.op(OP_CALL).u16(p.index("recurse")).u8(0).op(OP_RETURN);
        });
        tp.fn("catch_recurse", 0, 0, [](code_buf& c, test_program& p) {
            emit_catch(c, [&] { c.op(OP_CALL).u16(p.index("recurse")).u8(0).op(OP_POP); });
            c.op(OP_RETURN);
        });
        ob = make_test_object(tp.build(), "test/user");
    }
    void TearDown() override {
        // Cleared before the base class tears down, so the global does not go on pointing at this
        // test's object.
        master_ob = nullptr;
        InterpTest::TearDown();
    }
    // Searches the master's own functions by name. An unknown name also gives 0, so a misspelt one
    // looks like a function that was not called. The counters add up over a whole test, so
    // expected values are running totals.
    uint32_t calls_of(const char* name) {
        for (int i = 0; i < master->prog->num_own_functions; i++)
            if (std::string(master->prog->functions[i].name) == name) return master->prog->functions[i].calls;
        return 0;
    }
    bool handler_fails = false;
    object* master = nullptr;
    object* ob = nullptr;
};

TEST_F(ErrorMaster, HandlerSeesCaughtAndUncaughtErrors) {
    ASSERT_EQ(call(ob, "catch_fail"), "");
    EXPECT_EQ(calls_of("marker_caught"), 1u);
    EXPECT_EQ(call(ob, "fail"), "*Trying to put string in int\n");
    EXPECT_EQ(calls_of("marker_uncaught"), 1u);
    // A throw is no error, and overflows never reach the master.
    ASSERT_EQ(call(ob, "catch_throw"), "");
    ASSERT_EQ(call(ob, "catch_recurse"), "");
    EXPECT_EQ(calls_of("error_handler"), 2u);
    // With the too-deep flag cleared, the next error reaches it again.
    ASSERT_EQ(call(ob, "catch_fail"), "");
    // The total goes from 1 to 2: the first catch_fail and this one. The throw and the recursion
    // in between added nothing.
    EXPECT_EQ(calls_of("marker_caught"), 2u);
}

class ErrorMasterFailing : public ErrorMaster {
protected:
    void SetUp() override {
        // Must come before ErrorMaster::SetUp, which emits the handler's code according to this
        // flag.
        handler_fails = true;
        ErrorMaster::SetUp();
    }
};

TEST_F(ErrorMasterFailing, ErrorInsideTheHandlerIsReportedOnce) {
    testing::internal::CaptureStderr();
    std::string err = call(ob, "fail");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "*Trying to put string in int\n");   // the original error goes on
    // The handler is not entered a second time for the error it raises itself.
    EXPECT_EQ(calls_of("error_handler"), 1u);
    // The driver is reporting the first error, so the second is one line.
    EXPECT_NE(log.find("Error '*Trying to put mapping in string\n' while trying to print error trace -- "
                       "trace suppressed.\n"),
              std::string::npos)
        << log;
    // Both counters must be back at 0 after the nested error, so that the next error is handled as
    // a first one; the catch_fail call below depends on that.
    EXPECT_EQ(num_error, 0);
    EXPECT_EQ(num_mudlib_error, 0);

    // Inside a catch the handler's own error is reported as such, and the
    // catch still receives the original error.
    testing::internal::CaptureStderr();
    ASSERT_EQ(call(ob, "catch_fail"), "");
    log = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(result->u.string, "*Trying to put string in int\n");
    EXPECT_EQ(calls_of("error_handler"), 2u);
    // rfind with position 0 can match only at the start, so this checks that the log begins with
    // the text, whatever trace follows.
    EXPECT_EQ(log.rfind("Error in error handler: Trying to put mapping in string\nprogram: /test/master.c, "
                        "object: /test/master, file: (no line numbers)\n--- trace ---\n",
                        0),
              0u)
        << log;
}

class ErrorTooDeep : public InterpTest {};

// Overflows skip the master and are reported by the driver, naming the
// heart beat that caused them.
TEST_F(ErrorTooDeep, ReportedByTheDriver) {
    test_program tp;
    tp.fn("heart_beat", 0, 0, [](code_buf& c, test_program& p) {
        // The function calls itself without an end, so the control stack overflows.
        c.op(OP_CALL).u16(p.index("heart_beat")).u8(0).op(OP_RETURN);
    });
    object* ob = make_test_object(tp.build(), "test/hb");
    testing::internal::CaptureStderr();
    current_object = ob;   // as the backend calls heart beats
    std::string err = call(ob, "heart_beat");
    current_object = nullptr;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "*Too deep recursion.\n");
    EXPECT_EQ(log.rfind("Too deep recursion.\nprogram: /test/prog.c, object: /test/hb, file: (no line numbers)\n"
                        "Recent instruction trace:\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("--- trace ---\n"), std::string::npos);
    // Ring lines: address, code, operand text, name, stack depth plus one.
    EXPECT_NE(log.find(":  44          call                      (1)\n"), std::string::npos) << log;
    // The object cannot be found by name here, so it counts as destroyed.
    EXPECT_NE(log.find("error when executing program in destroyed object /test/hb\n"), std::string::npos) << log;
    EXPECT_EQ(too_deep_error, 0);
}

class ErrorTrace : public InterpTest {};

TEST_F(ErrorTrace, TraceOnTheDebugLogWordForWord) {
    test_program tp;
    // One argument and one local, so the trace has both an arguments line and a locals line to
    // print for this frame.
    tp.fn("inner", 1, 1, emit_fail);
    tp.fn("outer", 0, 0, [](code_buf& c, test_program& p) {
        c.op(OP_BYTE).u8(5).op(OP_CALL).u16(p.index("inner")).u8(1).op(OP_RETURN);
    });
    // Different numbers for the two functions show that each frame is reported with its own line:
    // 20 where the error arose, 10 for the caller.
    tp.lines = {{"inner", 20}, {"outer", 10}};
    object* ob = make_test_object(tp.build(), "test/trace");

    testing::internal::CaptureStderr();
    std::string err = call(ob, "outer");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "*Trying to put string in int\n");
    // The whole log is compared, so spacing and padding count too. The outer frame comes first,
    // and the frame that failed comes last in a layout of its own.
    EXPECT_EQ(log,
              "No error handler for error: Trying to put string in int\n"
              "program: /test/prog.c, object: /test/trace, file: /test/prog.c:20\n"
              "--- trace ---\n"
              "Object: /test/trace, Program: /test/prog.c\n"
              "   in outer() at /test/prog.c:10\n"
              "arguments were ()\n"
              "'          inner' in '/         test/prog.c' ('/          test/trace') /test/prog.c:20\n"
              "arguments were (5)\n"
              "locals were: 0\n"
              "--- end trace ---\n");
}

// The trace array handed to the master: one mapping per frame.
TEST_F(ErrorTrace, TraceArrayForTheMaster) {
    test_program tp;
    tp.fn("inner", 1, 1, [](code_buf& c, test_program&) { c.op(OP_RETURN_ZERO); });
    tp.lines = {{"inner", 12}};
    program* p = tp.build();
    object* ob = make_test_object(p, "test/traced");
    // The frames are set up by hand instead of by running code, so the trace can be taken at a
    // known point. The order matters: argument, function frame, local, then the catch frame.
    current_object = ob;
    current_prog = p;
    push_number(5);                           // the argument
    push_control_stack(FRAME_FUNCTION);
    csp->u.index = 0;
    // One argument plus one local. The trace has to split these two slots again, using what the
    // program says about inner.
    csp->frame_size = 2;
    // Only the argument has been pushed at this point, so fp points at it, and the local pushed
    // next lands at fp + 1.
    fp = sp;
    push_undefined();                         // the local
    pc = p->code;
    push_control_stack(FRAME_CATCH);
    csp->frame_size = 2;

    array* t = get_svalue_trace();
    ASSERT_EQ(t->size, 2);
    auto text = [](mapping* m, const char* key) {
        svalue* v = find_string_in_mapping(m, key);
        // A value that is not a string gives "?", so a wrong entry fails the comparison instead of
        // being read as a string pointer.
        return v->type == T_STRING ? std::string(v->u.string) : std::string("?");
    };
    mapping* f = t->item[0].u.map;
    EXPECT_EQ(text(f, "function"), "inner");
    EXPECT_EQ(text(f, "program"), "/test/prog.c");
    EXPECT_EQ(text(f, "file"), "/test/prog.c");
    EXPECT_EQ(num(*find_string_in_mapping(f, "line")), 12);
    EXPECT_EQ(find_string_in_mapping(f, "object")->u.ob, ob);
    svalue* args = find_string_in_mapping(f, "arguments");
    ASSERT_EQ(args->type, T_ARRAY);
    ASSERT_EQ(args->u.arr->size, 1);
    EXPECT_EQ(num(args->u.arr->item[0]), 5);
    EXPECT_EQ(find_string_in_mapping(f, "locals")->u.arr->size, 1);
    EXPECT_EQ(text(t->item[1].u.map, "function"), "CATCH");
    EXPECT_EQ(find_string_in_mapping(t->item[1].u.map, "arguments")->type, T_NUMBER);   // none
    // The array is released by the test, and the hand-made state is then undone in reverse: the
    // catch frame, the function frame, and last the local and the argument.
    free_array(t);

    pop_control_stack();
    pop_control_stack();
    pop_n_elems(2);
}

TEST_F(ErrorTrace, LineNumbersWithoutInformation) {
    // Three different cases: no program at all, the placeholder program, which gives an empty
    // text, and below a real program built without a line table.
    EXPECT_STREQ(get_line_number(nullptr, nullptr), "(no program)");
    EXPECT_STREQ(get_line_number(fake_prog->code, fake_prog), "");
    test_program tp;
    tp.fn("f", 0, 0, [](code_buf& c, test_program&) { c.op(OP_RETURN_ZERO); });
    program* p = tp.build();
    EXPECT_STREQ(get_line_number(p->code, p), "(no line numbers)");
}

TEST_F(ErrorTrace, LocationLines) {
    testing::internal::CaptureStderr();
    debug_message_with_location("x: ");
    object* ob = get_empty_object(0);
    ob->name = strdup("room/void");
    current_object = ob;
    // Only current_object has been set, so the object is named while program and file stay
    // "(none)".
    debug_message_with_location("y: ");
    // Cleared before the object is freed, so the global does not point at released memory.
    current_object = nullptr;
    ob->flags |= O_DESTRUCTED;
    free_object(ob, "test");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "x: program: (none), object: (none), file: (none)\n"
              "y: program: (none), object: /room/void, file: (none)\n");
}

}  // namespace
