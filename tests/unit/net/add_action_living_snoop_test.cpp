// Living names and snoop links on bare object records (no programs run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "net/add_action.h"
#include "net/comm.h"
#include "values/stralloc.h"
#include "values/object.h"

namespace {

struct NetLivingSnoop : ::testing::Test {
    object* made[4] = {};
    interactive* conns[4] = {};
    interactive** saved_users = nullptr;
    int saved_slots = 0;

    // The records stand in the connection table, where snoop looks.
    void SetUp() override {
        saved_users = all_users;
        saved_slots = user_slots;
        all_users = conns;
        user_slots = 4;
    }

    static void SetUpTestSuite() {
        if (!base_table)
            init_strings(4096);
    }

    // An object; with `user` it gets a connection record of its own.
    object* make(int i, const char* name, bool user) {
        object* ob = get_empty_object(0);
        ob->name = strdup(name);
        if (user) {
            interactive* ip = static_cast<interactive*>(calloc(1, sizeof(interactive)));
            ip->owner = ob;
            ob->interactive = ip;
            ob->flags |= O_ONCE_INTERACTIVE;
            conns[i] = ip;
        }
        made[i] = ob;
        return ob;
    }

    void TearDown() override {
        all_users = saved_users;
        user_slots = saved_slots;
        for (int i = 0; i < 4; i++) {
            if (!made[i])
                continue;
            remove_living_name(made[i]);
            made[i]->interactive = nullptr;
            free(conns[i]);
            made[i]->flags |= O_DESTRUCTED;
            free_object(made[i], "test");
        }
    }
};

TEST_F(NetLivingSnoop, NameOfAnObjectThatIsNotLivingIsNotFound) {
    object* ob = make(0, "npc", false);
    set_living_name(ob, "grumpy");
    EXPECT_FALSE(ob->flags & O_ENABLE_COMMANDS);
    EXPECT_EQ(find_living_object("grumpy", 0), nullptr);
    ob->flags |= O_ENABLE_COMMANDS;
    EXPECT_EQ(find_living_object("grumpy", 0), ob);
    // Only objects that were interactive count as players.
    EXPECT_EQ(find_living_object("grumpy", 1), nullptr);
    // Renaming keeps the object living and forgets the old name.
    set_living_name(ob, "cheery");
    EXPECT_TRUE(ob->flags & O_ENABLE_COMMANDS);
    EXPECT_EQ(find_living_object("grumpy", 0), nullptr);
    EXPECT_EQ(find_living_object("cheery", 0), ob);
    remove_living_name(ob);
    EXPECT_FALSE(ob->flags & O_ENABLE_COMMANDS);
    EXPECT_EQ(find_living_object("cheery", 0), nullptr);
}

TEST_F(NetLivingSnoop, PlayersAndSharedChains) {
    object* a = make(0, "a", true);
    object* b = make(1, "b", false);
    a->flags |= O_ENABLE_COMMANDS;
    b->flags |= O_ENABLE_COMMANDS;
    set_living_name(a, "same");
    set_living_name(b, "same");
    // The newest holder of a name is met first, but only a was a user.
    EXPECT_EQ(find_living_object("same", 0), b);
    EXPECT_EQ(find_living_object("same", 1), a);
    // The one found last moved to the front of the chain.
    EXPECT_EQ(find_living_object("same", 0), a);
}

TEST_F(NetLivingSnoop, SnoopChainsAreRefusedAndSnoopsMove) {
    object* a = make(0, "a", true);
    object* b = make(1, "b", true);
    object* c = make(2, "c", true);
    EXPECT_EQ(new_set_snoop(a, b), 1);
    EXPECT_EQ(query_snoop(b), a);
    EXPECT_EQ(query_snooping(a), b);
    // b would watch itself through a.
    EXPECT_EQ(new_set_snoop(b, a), 0);
    EXPECT_EQ(new_set_snoop(a, a), 0);
    // Snooping c ends a's snoop of b: an object snoops one user.
    EXPECT_EQ(new_set_snoop(a, c), 1);
    EXPECT_EQ(query_snoop(b), nullptr);
    EXPECT_EQ(query_snoop(c), a);
    // A new snooper of c takes it over from a.
    EXPECT_EQ(new_set_snoop(b, c), 1);
    EXPECT_EQ(query_snoop(c), b);
    EXPECT_FALSE(a->flags & O_SNOOPING);
    EXPECT_EQ(query_snooping(a), nullptr);
    EXPECT_EQ(new_set_snoop(b, nullptr), 1);
    EXPECT_EQ(query_snoop(c), nullptr);
    EXPECT_FALSE(b->flags & O_SNOOPING);
}

}  // namespace
