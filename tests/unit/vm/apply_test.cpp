// Tests of calls by name: the apply cache, visibility, shadows, the
// protected apply, call_other in its forms, calls by index, simul_efuns.
#include "interp_fixture.h"

#include "vm/efun_table.h"

#include <string>

namespace {

// Assembles small programs from opcodes, puts them in test objects and calls their functions by
// name, by index, through call_other, as simul_efuns and as efun callbacks. The fixture builds a
// target program with functions of different visibility, shared by two objects, and a caller whose
// functions execute call_other. Its run helper pushes the arguments, applies the function, keeps
// the returned value in result and gives back the error text, empty on success. Globals such as
// current_object, master_ob and simuls steer the calls, so tests that set them put them back to
// null.
int num(const svalue& v) {
    EXPECT_EQ(v.type, T_NUMBER);
    return v.u.number;
}

// The opcode stores the efun in one byte, counted from EFUN_PREFIX_BASE, so the full number cannot
// be emitted as it is.
constexpr int CALL_OTHER_BYTE = EFUN__call_other - EFUN_PREFIX_BASE;

// g(a, b, c): ({ a, b, c })
void emit_g(code_buf& c, test_program&) {
    // The count 3 is followed by one byte for each value, joining the kind of push with the
    // local's number. The aggregate then turns the three stack values into the array that is
    // returned.
    c.op(OP_PUSH).u8(3).u8(PUSH_LOCAL | 0).u8(PUSH_LOCAL | 1).u8(PUSH_LOCAL | 2);
    c.op(OP_AGGREGATE).u16(3).op(OP_RETURN);
}

void emit_number(code_buf& c, int n) { c.number(n).op(OP_RETURN); }

class ApplyTest : public InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        test_program tp;
        tp.file = "test/target.c";
        // Takes three arguments, so a caller passing two can show how the missing one is filled
        // in.
        tp.fn("g", 3, 0, emit_g);
        // The four visibility functions return 1 to 4, so the number tells which of them ran.
        tp.fn("pub", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 1); }, DECL_PUBLIC);
        tp.fn("def", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 2); }, DECL_VISIBLE);
        tp.fn("prot", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 3); }, DECL_PROTECTED);
        tp.fn("priv", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 4); }, DECL_PRIVATE);
        // Pushes a string and checks it against the number type, which raises an error; no return
        // is needed because execution never gets past the check.
        tp.fn("fail", 0, 0, [](code_buf& c, test_program& p) {
            c.op(OP_SHORT_STRING).u8(p.str("x")).op(OP_BYTE).u8(T_NUMBER).op(OP_TYPE_CHECK);
        });
        target_prog = tp.build();
        target = make_test_object(target_prog, "test/target");
        // Shares the program with the first object, which lets the cache test show that an entry
        // serves both.
        target2 = make_test_object(target_prog, "test/target#1");

        test_program cp;
        cp.file = "test/caller.c";
        // co(t): call_other(t, "g", 1, 2)
        cp.fn("co", 1, 0, [](code_buf& c, test_program& p) {
            c.op(OP_LOCAL).u8(0).op(OP_SHORT_STRING).u8(p.str("g")).op(OP_CONST1).op(OP_BYTE).u8(2);
            // The count of 4 covers the target, the name and the two numbers.
            c.op(OP_CALL_EFUNV).u8(4).u8(CALL_OTHER_BYTE).op(OP_RETURN);
        });
        // co_arr(t): call_other(t, ({ "g", 1, 2 }), 3)
        cp.fn("co_arr", 1, 0, [](code_buf& c, test_program& p) {
            c.op(OP_LOCAL).u8(0).op(OP_SHORT_STRING).u8(p.str("g")).op(OP_CONST1).op(OP_BYTE).u8(2);
            // After the aggregate the stack holds t, the array and 3, so the call below counts
            // three arguments however long the array is.
            c.op(OP_AGGREGATE).u16(3).op(OP_BYTE).u8(3);
            c.op(OP_CALL_EFUNV).u8(3).u8(CALL_OTHER_BYTE).op(OP_RETURN);
        });
        // co_any(t, f): call_other(t, f)
        cp.fn("co_any", 2, 0, [](code_buf& c, test_program&) {
            c.op(OP_LOCAL).u8(0).op(OP_LOCAL).u8(1);
            c.op(OP_CALL_EFUNV).u8(2).u8(CALL_OTHER_BYTE).op(OP_RETURN);
        });
        caller = make_test_object(cp.build(), "test/caller");
    }
    // Applies fn in `in` with the given values (references handed over).
    std::string run(object* in, const char* fn, std::vector<svalue> args, int origin = ORIGIN_DRIVER) {
        return caught_error([&] {
            for (svalue& v : args) {
                // The write to the stack is a raw one with no limit of its own, so room is tested
                // before each value.
                check_stack_room(1);
                *++sp = v;
            }
            // A null result means that no function was run. If apply throws, the assignment is
            // skipped and result keeps its earlier value, so tests look at the returned text
            // first.
            result = apply(fn, in, static_cast<int>(args.size()), origin);
        });
    }
    // Counts the reference that the stack or array receiving the value will later release; without
    // it the object would lose one it still needs.
    static svalue obj(object* o) {
        o->ref++;
        return svalue{T_OBJECT, 0, {.ob = o}};
    }
    static svalue str(const char* s) { return svalue{T_STRING, STRING_SHARED, {.string = make_shared_string(s)}}; }
    program* target_prog = nullptr;
    object* target = nullptr;
    object* target2 = nullptr;
    object* caller = nullptr;
};

TEST_F(ApplyTest, CacheHitsAndCachedFailures) {
    ASSERT_EQ(call(target, "pub"), "");
    // The counters run on from earlier calls, so only differences from this point are compared.
    // The call above has already filled the entry for pub.
    uint64_t hits = apply_cache_hits, misses = apply_cache_misses;
    const char* name = "pub";   // one address: one cache entry
    ASSERT_EQ(caught_error([&] { result = apply(name, target, 0, ORIGIN_DRIVER); }), "");
    ASSERT_EQ(caught_error([&] { result = apply(name, target2, 0, ORIGIN_DRIVER); }), "");
    EXPECT_EQ(result_number(), 1);
    EXPECT_EQ(apply_cache_hits, hits + 2);   // same program: both hit
    EXPECT_EQ(apply_cache_misses, misses);

    const char* missing = "no_such_function";
    ASSERT_EQ(caught_error([&] { result = apply(missing, target, 0, ORIGIN_DRIVER); }), "");
    EXPECT_EQ(result, nullptr);
    // Sampled after the first failed lookup, so that the second one must add exactly one hit.
    uint64_t after_miss = apply_cache_hits;
    ASSERT_EQ(caught_error([&] { result = apply(missing, target, 0, ORIGIN_DRIVER); }), "");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(apply_cache_hits, after_miss + 1);   // the failure was cached
    // The arguments of a call that finds nothing are popped.
    ASSERT_EQ(caught_error([&] {
                  push_number(1);
                  push_number(2);
                  result = apply(missing, target, 2, ORIGIN_DRIVER);
              }),
              "");
}

TEST_F(ApplyTest, VisibilityByOrigin) {
    // from becomes current_object for the call. When target calls itself through call_other, prot
    // is allowed and gives 3 but priv is still refused. The value 0 can mark a refusal because the
    // functions return 1 to 4.
    struct Case { const char* fn; int origin; object* from; int want; };   // want 0: refused
    const Case cases[] = {
        {"pub", ORIGIN_DRIVER, nullptr, 1},       {"def", ORIGIN_DRIVER, nullptr, 2},
        {"prot", ORIGIN_DRIVER, nullptr, 3},      {"priv", ORIGIN_DRIVER, nullptr, 4},
        {"pub", ORIGIN_CALL_OTHER, nullptr, 1},   {"def", ORIGIN_CALL_OTHER, nullptr, 2},
        {"prot", ORIGIN_CALL_OTHER, nullptr, 0},  {"priv", ORIGIN_CALL_OTHER, nullptr, 0},
        {"prot", ORIGIN_INTERNAL, nullptr, 3},    {"priv", ORIGIN_INTERNAL, nullptr, 0},
        {"prot", ORIGIN_CALL_OTHER, target, 3},   {"priv", ORIGIN_CALL_OTHER, target, 0},
        // A refusal is not cached: the driver still reaches the function.
        {"prot", ORIGIN_DRIVER, nullptr, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.fn) + " " + origin_name(k.origin));
        current_object = k.from;
        // A refusal raises no error; it shows only as a null result below.
        ASSERT_EQ(run(target, k.fn, {}, k.origin), "");
        current_object = nullptr;
        if (k.want) {
            EXPECT_EQ(result_number(), k.want);
        } else {
            EXPECT_EQ(result, nullptr);
        }
    }
}

TEST_F(ApplyTest, CallOtherForms) {
    ASSERT_EQ(run(caller, "co", {obj(target)}), "");
    ASSERT_EQ(result->type, T_ARRAY);
    EXPECT_EQ(num(result->u.arr->item[0]), 1);
    EXPECT_EQ(num(result->u.arr->item[1]), 2);
    // co passes 1 and 2, so the third parameter of g is filled with the undefined value.
    EXPECT_EQ(result->u.arr->item[2].subtype, T_UNDEFINED);

    // The array form puts its elements in front of the explicit arguments.
    ASSERT_EQ(run(caller, "co_arr", {obj(target)}), "");
    ASSERT_EQ(result->type, T_ARRAY);
    EXPECT_EQ(num(result->u.arr->item[0]), 1);
    EXPECT_EQ(num(result->u.arr->item[1]), 2);
    EXPECT_EQ(num(result->u.arr->item[2]), 3);

    // Missing and protected functions give the undefined value.
    for (const char* f : {"nothing_here", "prot"}) {
        SCOPED_TRACE(f);
        ASSERT_EQ(run(caller, "co_any", {obj(target), str(f)}), "");
        EXPECT_EQ(result_number(), 0);
        // The subtype tells this zero from a function that really returned 0.
        EXPECT_EQ(result->subtype, T_UNDEFINED);
    }
    // The empty array has no first element to serve as the function name, which is an error and
    // not an undefined result.
    EXPECT_EQ(run(caller, "co_any", {obj(target), svalue{T_ARRAY, 0, {.arr = allocate_empty_array(0)}}}),
              "*call_other: 1st elem of array for arg 2 must be a string\n");

    // An array of targets gives an array of results, 0 where nothing ran.
    array* targets = allocate_empty_array(3);
    targets->item[0] = obj(target);
    // caller has no function g and the 5 below is not an object, so both positions give 0 without
    // stopping the call on the first target.
    targets->item[1] = obj(caller);
    targets->item[2] = svalue{T_NUMBER, 0, {.number = 5}};
    ASSERT_EQ(run(caller, "co", {svalue{T_ARRAY, 0, {.arr = targets}}}), "");
    ASSERT_EQ(result->type, T_ARRAY);
    ASSERT_EQ(result->u.arr->size, 3);
    EXPECT_EQ(result->u.arr->item[0].type, T_ARRAY);
    EXPECT_EQ(num(result->u.arr->item[1]), 0);
    EXPECT_EQ(num(result->u.arr->item[2]), 0);

    // Errors in the called object unwind through call_other.
    EXPECT_EQ(run(caller, "co_any", {obj(target), str("fail")}), "*Trying to put string in int\n");
}

// Regression: the extra arguments of call_other's array form were pushed
// without a room test, writing past the end of the value stack.
TEST_F(ApplyTest, CallOtherArrayFormTestsRoom) {
    // One name and 39 further arguments, which call_other unpacks onto the stack.
    array* fa = allocate_empty_array(40);
    fa->item[0] = str("g");
    for (int i = 1; i < 40; i++) fa->item[i] = svalue{T_NUMBER, 0, {.number = i}};
    std::string err = caught_error([&] {
        // Nearly fills the stack: 970 numbers, the two arguments, and the two locals that co_any
        // pushes again make 974 before the 39 array elements need room.
        for (int i = 0; i < 970; i++) push_number(i);
        check_stack_room(2);
        *++sp = obj(target);
        *++sp = svalue{T_ARRAY, 0, {.arr = fa}};
        result = apply("co_any", caller, 2, ORIGIN_DRIVER);
    });
    EXPECT_EQ(err, "*stack overflow");
    // The overflow must end as an ordinary caught error, without leaving this flag set for later
    // code.
    EXPECT_EQ(too_deep_error, 0);
}

TEST_F(ApplyTest, SafeApplyContainsErrors) {
    svalue* before = sp;
    // Keeps the report of the expected error out of the test output; the captured text is dropped.
    testing::internal::CaptureStderr();
    push_number(1);
    EXPECT_EQ(safe_apply("fail", target, 1, ORIGIN_DRIVER), nullptr);
    testing::internal::GetCapturedStderr();
    // The argument must be gone although the function failed, and the control stack must be
    // unwound to empty as well.
    EXPECT_EQ(sp, before);
    EXPECT_EQ(csp, control_stack_empty);

    target2->flags |= O_DESTRUCTED;
    push_number(1);
    push_number(2);
    // A destructed target runs nothing and gives null, yet its two arguments still have to be
    // popped.
    EXPECT_EQ(safe_apply("pub", target2, 2, ORIGIN_DRIVER), nullptr);
    EXPECT_EQ(sp, before);

    // An ordinary call must still work after the two failures.
    svalue* r = safe_apply("pub", target, 0, ORIGIN_DRIVER);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(num(*r), 1);
}

TEST_F(ApplyTest, ShadowsSeeCallsFirst) {
    test_program sp_prog;
    sp_prog.file = "test/shadow.c";
    sp_prog.fn("pub", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 100); });
    sp_prog.fn("only_in_shadow", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 200); });
    object* shadow = make_test_object(sp_prog.build(), "test/shadow");
    // The links are set by hand in both directions, without going through validate_shadowing. From
    // here pub on target gives the shadow's 100 instead of its own 1.
    target->shadowed_by = shadow;
    shadow->shadowing = target;

    ASSERT_EQ(run(target, "pub", {}), "");
    EXPECT_EQ(result_number(), 100);
    ASSERT_EQ(run(target, "only_in_shadow", {}), "");
    EXPECT_EQ(result_number(), 200);
    ASSERT_EQ(run(target, "def", {}), "");   // not in the shadow: the object's own
    EXPECT_EQ(result_number(), 2);
    current_object = shadow;   // the shadow calling its object reaches the object
    ASSERT_EQ(run(target, "pub", {}), "");
    current_object = nullptr;
    EXPECT_EQ(result_number(), 1);
    // Both directions are undone together, so neither object is left referring to the other.
    target->shadowed_by = nullptr;
    shadow->shadowing = nullptr;
}

TEST_F(ApplyTest, CallsByIndexInitialiserAndLookups) {
    // No file name is set, so the program keeps the builder's default, test/prog.c, which
    // function_exists reports below.
    test_program tp;
    tp.fn("answer", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 42); }, DECL_PROTECTED);
    tp.fn("#global_init#", 0, 0, [](code_buf& c, test_program&) { c.op(OP_RETURN_ZERO); });
    program* p = tp.build();
    object* ob = make_test_object(p, "test/init");
    // Set beforehand so that the test can see call___INIT clear it.
    ob->flags |= O_RESET_STATE;
    ASSERT_EQ(caught_error([&] { call___INIT(ob); }), "");
    // The initialiser is the last of the program's own functions, and its call counter shows that
    // it ran once.
    EXPECT_EQ(p->functions[p->num_own_functions - 1].calls, 1u);
    EXPECT_FALSE(ob->flags & O_RESET_STATE);

    ASSERT_EQ(caught_error([&] {
                  // Unlike apply, this leaves the returned value on top of the stack, and the
                  // caller has to pop it.
                  call_direct(ob, tp.index("answer"), ORIGIN_DRIVER, 0);
                  EXPECT_EQ(num(*sp), 42);
                  pop_stack();
              }),
              "");

    EXPECT_EQ(function_exists("answer", ob, 0), nullptr);   // protected
    // With a last argument of 1 the protected function is found too; with 0 it was hidden. The
    // initialiser below stays hidden even with 1.
    EXPECT_STREQ(function_exists("answer", ob, 1), "test/prog.c");
    EXPECT_EQ(function_exists("#global_init#", ob, 1), nullptr);
    EXPECT_EQ(function_exists("nothing", ob, 1), nullptr);
    EXPECT_TRUE(is_static("answer", ob));
    EXPECT_FALSE(is_static("pub", target));
}

TEST_F(ApplyTest, SimulEfuns) {
    test_program sp_prog;
    sp_prog.file = "test/simul.c";
    sp_prog.fn("sefun", 1, 0, [](code_buf& c, test_program&) { c.op(OP_LOCAL).u8(0).op(OP_RETURN); });
    object* sob = make_test_object(sp_prog.build(), "test/simul");
    // Index 0 leads to sefun and index 1 has no function, as for a simul_efun that has been
    // removed.
    simul_info table[2] = {{&sob->prog->functions[0], 0}, {nullptr, 0}};
    simul_efun_ob = sob;
    simuls = table;
    test_program tp;
    tp.fn("use0", 0, 0, [](code_buf& c, test_program&) {
        // Pushes 9 and calls entry 0 with one argument: the index takes 16 bits and the argument
        // count 8.
        c.op(OP_BYTE).u8(9).op(OP_SIMUL_EFUN).u16(0).u8(1).op(OP_RETURN);
    });
    tp.fn("use1", 0, 0, [](code_buf& c, test_program&) { c.op(OP_SIMUL_EFUN).u16(1).u8(0).op(OP_RETURN); });
    object* ob = make_test_object(tp.build(), "test/uses_simul");
    EXPECT_EQ(call(ob, "use0"), "");
    EXPECT_EQ(result_number(), 9);
    EXPECT_EQ(call(ob, "use1"), "*Function is no longer a simul_efun.\n");
    // table is local to this test, so simuls must not keep pointing at it after the return.
    simul_efun_ob = nullptr;
    simuls = nullptr;
}

TEST_F(ApplyTest, EfunCallbacks) {
    std::string err = caught_error([&] {
        share_and_push_string("g");
        push_object(target);
        push_number(5);
        push_number(6);
        // Tells the callback code how many stack values belong to the efun: the name, the object,
        // 5 and 6.
        st_num_arg = 4;
        function_to_call ftc;
        process_efun_callback(0, &ftc, EFUN_map);
        EXPECT_EQ(ftc.ob, target);
        // The name and the object are used up in finding the function, which leaves 4 - 2 = 2
        // extra arguments.
        EXPECT_EQ(ftc.narg, 2);
        push_number(1);
        // The 1 pushed here comes first and the extras follow it, so g receives 1, 5 and 6.
        svalue* r = call_efun_callback(&ftc, 1);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->type, T_ARRAY);
        EXPECT_EQ(num(r->u.arr->item[0]), 1);
        EXPECT_EQ(num(r->u.arr->item[1]), 5);
        EXPECT_EQ(num(r->u.arr->item[2]), 6);
        // A name alone is called in the current object.
        pop_n_elems(4);
        share_and_push_string("pub");
        st_num_arg = 1;
        current_object = target2;
        process_efun_callback(0, &ftc, EFUN_map);
        // The object was taken from current_object when the callback was set up, so clearing it
        // now does not change ftc.
        current_object = nullptr;
        EXPECT_EQ(ftc.ob, target2);
        EXPECT_EQ(ftc.narg, 0);
        // The object was alive during setup, so this shows that the check is made again at the
        // time of the call.
        target2->flags |= O_DESTRUCTED;
        call_efun_callback(&ftc, 0);
    });
    EXPECT_EQ(err, "*Object destructed during efun callback.\n");
    err = caught_error([&] {
        share_and_push_string("g");
        // A number follows the name where an object is expected. The callback starts at position
        // 0, so this is argument 2 of the efun.
        push_number(3);
        st_num_arg = 2;
        function_to_call ftc;
        process_efun_callback(0, &ftc, EFUN_map);
    });
    // The first 23 characters run up to the opening bracket; the rest of the message is left open.
    EXPECT_EQ(err.substr(0, 23), "*Bad argument 2 to map(");
}

TEST_F(ApplyTest, ShadowingRules) {
    // Defines pub like the target does, so it clashes once that function is marked nomask; the
    // other program shares no name with the target.
    test_program nm;
    nm.fn("pub", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 9); });
    object* would_be = make_test_object(nm.build(), "test/would_be");
    test_program other;
    other.fn("harmless", 0, 0, [](code_buf& c, test_program&) { emit_number(c, 9); });
    object* fine = make_test_object(other.build(), "test/fine");

    // The object that wants to shadow is passed through current_object, since validate_shadowing
    // takes just the victim. The text tells a plain refusal from a raised error.
    auto check = [&](object* shadow, object* victim) {
        bool ok = false;
        current_object = shadow;
        std::string err = caught_error([&] { ok = validate_shadowing(victim); });
        current_object = nullptr;
        return err.empty() ? std::string(ok ? "ok" : "refused") : err;
    };
    EXPECT_EQ(check(fine, target), "ok");   // no master: allowed
    // The flags list inherited functions first, so the index among the program's own functions is
    // moved up by their count. The mark stays on for the later checks, which use a shadow without
    // pub.
    target_prog->func_flags[target_prog->inherited_function_count +
                            lookup_own_function(target_prog, findstring("pub"))] |= DECL_NOMASK;
    EXPECT_EQ(check(would_be, target), "*Illegal to shadow 'nomask' function \"pub\".\n");
    // Each obstacle is set alone and taken away again, so that a check can fail for one reason
    // only.
    fine->shadowing = target2;
    EXPECT_EQ(check(fine, target), "*shadow: Already shadowing.\n");
    fine->shadowing = nullptr;
    fine->environment = target2;
    EXPECT_EQ(check(fine, target), "*shadow: The shadow must not reside inside another object.\n");
    fine->environment = nullptr;
    master_ob = target2;
    EXPECT_EQ(check(fine, target2), "*shadow: cannot shadow the master object.\n");
    // The same pair was accepted at the start without a master; once there is one, its missing
    // approval counts as a no.
    EXPECT_EQ(check(fine, target), "refused");   // the master has no valid_shadow
    master_ob = nullptr;
}

}  // namespace
