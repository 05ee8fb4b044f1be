// Rebinding the simul_efun object keeps every index: a removed function
// leaves an empty entry, a new one takes the next free index.
#include "../vm/interp_fixture.h"

#include "compiler/ident.h"
#include "values/object.h"
#include "world/simul_efun.h"

namespace {

class WorldSimulEfun : public InterpTest {
protected:
    object* build(std::initializer_list<const char*> names, const char* file) {
        test_program tp;
        tp.file = file;
        for (const char* n : names)
            tp.fn(n, 0, 0, [](code_buf& c, test_program&) { c.number(1).op(OP_RETURN); });
        tp.fn("world_sim_static", 0, 0, [](code_buf& c, test_program&) { c.number(1).op(OP_RETURN); },
              DECL_PROTECTED);
        return make_test_object(tp.build(), file);
    }
    void TearDown() override {
        // An object with nothing visible empties every entry and mark.
        bind(build({}, "test/empty.c"));
        for (object* ob : bound)
            free_object(ob, "test simul binding");
        simul_efun_ob = nullptr;
        InterpTest::TearDown();
    }
    // Each binding holds a reference of its own.
    std::vector<object*> bound;
    void bind(object* ob) {
        set_simul_efun(ob);
        bound.push_back(ob);
    }
};

TEST_F(WorldSimulEfun, IndexesSurviveARebind) {
    bind(build({"world_sim_a", "world_sim_b"}, "test/simul1.c"));
    int a = simul_efun_index_of("world_sim_a"), b = simul_efun_index_of("world_sim_b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(simul_efun_index_of("world_sim_static"), -1);
    EXPECT_STREQ(simul_efun_name(a), "world_sim_a");
    ASSERT_NE(lookup_ident("world_sim_a"), nullptr);
    EXPECT_EQ(lookup_ident("world_sim_a")->simul_efun, a);

    object* second = build({"world_sim_b", "world_sim_c"}, "test/simul2.c");
    bind(second);
    EXPECT_EQ(simul_efun_ob, second);
    EXPECT_EQ(simul_efun_index_of("world_sim_b"), b);
    int c = simul_efun_index_of("world_sim_c");
    EXPECT_EQ(c, 2);
    // the vanished function keeps its index with an empty entry
    EXPECT_EQ(simul_efun_index_of("world_sim_a"), a);
    EXPECT_EQ(simuls[a].func, nullptr);
    EXPECT_NE(simuls[b].func, nullptr);
    EXPECT_EQ(lookup_ident("world_sim_a"), nullptr);
    EXPECT_EQ(lookup_ident("world_sim_c")->simul_efun, c);
}

}  // namespace
