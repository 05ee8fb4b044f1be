// Tests of function pointers: the records the constructors make, the
// references they hold and release, bound arguments, rebinding and the
// refusals of a call.
#include "vm/function.h"

#include "values/program.h"
#include "efuns/efun_routines.h"
#include "vm/efun_table.h"
#include "vm/eoperators_test_util.h"
#include "vm/interpret.h"

using namespace opt;

namespace {

// An object with a tiny program: three function indexes, index 1 an alias
// of index 0, index 2 undefined; 16 bytes of code.
struct OpsFunctionPointer : testing::Test {
    uint16_t flags[3] = {0, FUNC_ALIAS | 0, FUNC_UNDEFINED};
    uint8_t code[16] = {};
    program prog{};
    object* ob = nullptr;
    object* saved_object = nullptr;
    program* saved_prog = nullptr;
    uint8_t* saved_pc = nullptr;

    void SetUp() override {
        prog.func_flags = flags;
        prog.code = code;
        prog.code_size = sizeof code;
        prog.ref_count = 1;   // held by the test, never released
        ob = get_empty_object(0);
        ob->name = strdup("obj/owner");
        ob->prog = &prog;
        saved_object = current_object;
        saved_prog = current_prog;
        saved_pc = pc;
        current_object = ob;
        current_prog = &prog;
    }
    void TearDown() override {
        current_object = saved_object;
        current_prog = saved_prog;
        pc = saved_pc;
        ob->prog = nullptr;
        ob->flags |= O_DESTRUCTED;
        EXPECT_EQ(ob->ref, 1u);   // every pointer gave its reference back
        free_object(ob, "test");
    }
};

}  // namespace

TEST_F(OpsFunctionPointer, EfunPointerHoldsOwnerAndBoundArguments) {
    arr({num(1), num(2)})();
    array* bound = sp->u.arr;
    funp* f = make_efun_funp(EFUN_sizeof, sp);
    EXPECT_EQ(f->ref, 1u);
    EXPECT_EQ(f->kind, FP_EFUN);
    EXPECT_EQ(f->owner, ob);
    EXPECT_EQ(f->args, bound);
    EXPECT_EQ(bound->ref, 2u);
    EXPECT_EQ(ob->ref, 2u);
    free_funp(f);
    EXPECT_EQ(bound->ref, 1u);
    pop_stack();
    // Anything but an array means no bound arguments.
    push_number(0);
    f = make_simul_funp(7, sp);
    EXPECT_EQ(f->args, nullptr);
    EXPECT_EQ(f->f.simul.index, 7);
    free_funp(f);
    pop_stack();
}

TEST_F(OpsFunctionPointer, LocalPointerResolvesAliasesAndCountsProgramReference) {
    function_index_offset = 0;
    funp* f = make_lfun_funp(1, &const0);
    EXPECT_EQ(f->kind, FP_LOCAL);
    EXPECT_EQ(f->f.local.index, 0);   // the alias stands for index 0
    EXPECT_EQ(prog.funp_ref_count, 1u);
    push_refed_funp(f);
    pop_stack();   // the last reference: dealloc_funp
    EXPECT_EQ(prog.funp_ref_count, 0u);
}

TEST_F(OpsFunctionPointer, FunctionalStartsAtPcAndSkipsItsCode) {
    function_index_offset = 3;
    variable_index_offset = 4;
    pc = code + 2;
    arr({num(1), num(2), num(3)})();
    funp* f = make_functional_funp(2, 1, 5, sp, FP_NOT_BINDABLE);
    pop_stack();
    EXPECT_EQ(pc, code + 7);
    EXPECT_EQ(f->kind, FP_FUNCTIONAL | FP_NOT_BINDABLE);
    EXPECT_EQ(f->f.functional.offset, 2u);
    EXPECT_EQ(f->f.functional.num_args, 5);   // 2 declared + 3 bound
    EXPECT_EQ(f->f.functional.num_locals, 1);
    EXPECT_EQ(f->f.functional.function_offset, 3);
    EXPECT_EQ(f->f.functional.variable_offset, 4);
    EXPECT_EQ(f->f.functional.prog, &prog);
    EXPECT_EQ(prog.funp_ref_count, 1u);
    free_funp(f);
    EXPECT_EQ(prog.funp_ref_count, 0u);
    function_index_offset = variable_index_offset = 0;
}

TEST_F(OpsFunctionPointer, Rebinding) {
    object* other = get_empty_object(0);
    other->name = strdup("obj/other");
    // To its own owner: the same pointer comes back.
    funp* e = make_efun_funp(EFUN_sizeof, &const0);
    EXPECT_EQ(bind_funp(e, ob), e);
    // Without a master object any other owner is allowed: a copy.
    funp* b = bind_funp(e, other);
    EXPECT_NE(b, e);
    EXPECT_EQ(b->owner, other);
    EXPECT_EQ(b->ref, 1u);
    EXPECT_EQ(other->ref, 2u);
    free_funp(b);
    EXPECT_EQ(other->ref, 1u);
    // Functionals that use no globals rebind and count their program again.
    pc = code;
    funp* fn = make_functional_funp(0, 0, 1, &const0, 0);
    funp* fb = bind_funp(fn, other);
    EXPECT_EQ(prog.funp_ref_count, 1u);
    EXPECT_EQ(fb->owner, other);
    free_funp(fb);
    EXPECT_EQ(prog.funp_ref_count, 0u);

    funp* l = make_lfun_funp(0, &const0);
    push_refed_funp(l);   // the stack holds it so the error frees it
    EXPECT_EQ(caught_error([&] { bind_funp(l, other); }),
              "*Illegal to rebind a pointer to a local function.\n");
    pc = code;
    funp* nb = make_functional_funp(0, 0, 1, &const0, FP_NOT_BINDABLE);
    push_refed_funp(nb);
    EXPECT_EQ(caught_error([&] { bind_funp(nb, other); }),
              "*Illegal to rebind a functional that references globals or local functions.\n");
    pop_2_elems();
    other->flags |= O_DESTRUCTED;
    free_object(other, "test");
}

TEST_F(OpsFunctionPointer, CallRefusesAGoneOwner) {
    funp* f = make_efun_funp(EFUN_sizeof, &const0);
    push_refed_funp(f);
    ob->flags |= O_DESTRUCTED;
    EXPECT_EQ(caught_error([&] { call_function_pointer(f, 0); }),
              "*Owner (/obj/owner) of function pointer is destructed.\n");
    ob->flags &= (uint16_t)~O_DESTRUCTED;
    object* owner = f->owner;
    f->owner = nullptr;
    EXPECT_EQ(caught_error([&] { call_function_pointer(f, 0); }),
              "*Owner (/(null)) of function pointer is destructed.\n");
    f->owner = owner;
    pop_stack();
}

// The bound arguments go in front of the call's own arguments; room on the
// stack is tested first.
TEST(OpsFunctionArgs, MergeArgListsInsertsInFrontAndTestsRoom) {
    svalue* base = sp;
    arr({num(1), num(2), num(3)})();
    array* a = sp->u.arr;
    push_number(8);
    push_number(9);
    EXPECT_EQ(merge_arg_lists(2, a, 1), 4);
    ASSERT_EQ(sp, base + 5);
    EXPECT_EQ(show(base + 2) + show(base + 3) + show(base + 4) + show(base + 5), "2389");
    while (sp > base)
        pop_stack();

    arr({num(1), num(2)})();
    a = sp->u.arr;
    EXPECT_EQ(caught_error([&] {
                  while (sp < end_of_stack - 2)
                      push_number(0);
                  merge_arg_lists(0, a, 0);
              }),
              "*stack overflow");
    EXPECT_EQ(sp, base + 1);
    too_deep_error = 0;
    pop_stack();
}

TEST_F(OpsFunctionPointer, EvaluateOfAPlainValueIsTheValue) {
    EXPECT_EQ(run_op({str("v"), num(1), num(2)}, [] { st_num_arg = 3; f__evaluate(); }), "\"v\"");
    ob->flags |= O_DESTRUCTED;   // the current object is gone: undefined
    EXPECT_EQ(run_op({[this] { push_refed_funp(make_efun_funp(EFUN_sizeof, &const0)); }, num(1)},
                     [] { st_num_arg = 2; f__evaluate(); }),
              "0u");
    ob->flags &= (uint16_t)~O_DESTRUCTED;
}

TEST_F(OpsFunctionPointer, BindEfunReplacesThePointerOnTheStack) {
    object* other = get_empty_object(0);
    other->name = strdup("obj/other");
    push_refed_funp(make_efun_funp(EFUN_sizeof, &const0));
    push_object(other);
    f_bind();
    ASSERT_EQ(sp->type, T_FUNCTION);
    EXPECT_EQ(sp->u.fp->owner, other);
    EXPECT_EQ(sp->u.fp->ref, 1u);
    pop_stack();
    other->flags |= O_DESTRUCTED;
    free_object(other, "test");
}
