// this_player() and this_interactive() answer from different records: the
// command giver, and the user whose typed command is running.
#include "net/comm.h"
#include "world/save_object_fixture.h"

namespace {

using WorldThisInteractive = SaveObjectFixture;

const char* kAsker = R"(
mixed giver, typist, user;
void ask() { giver = this_player(); typist = this_interactive(); user = this_user(); }
)";

TEST_F(WorldThisInteractive, FollowsTheTypingUserNotTheGiver) {
    object* asker = load("asker", kAsker);
    object* typist = load("typist", "void create() {}\n");
    ASSERT_NE(asker, nullptr);
    ASSERT_NE(typist, nullptr);
    object* saved_giver = command_giver;
    object* saved_interactive = current_interactive;

    command_giver = asker;
    current_interactive = typist;
    EXPECT_EQ(call(asker, "ask"), "");
    ASSERT_EQ(asker->variables[0].type, T_OBJECT);
    EXPECT_EQ(asker->variables[0].u.ob, asker);
    ASSERT_EQ(asker->variables[1].type, T_OBJECT);
    EXPECT_EQ(asker->variables[1].u.ob, typist);
    EXPECT_EQ(asker->variables[2].u.ob, asker);

    // Outside a typed command there is no interactive, whatever the giver.
    current_interactive = nullptr;
    EXPECT_EQ(call(asker, "ask"), "");
    EXPECT_EQ(asker->variables[1].type, T_NUMBER);
    EXPECT_EQ(asker->variables[1].u.number, 0);

    for (int i = 0; i < 3; i++) {
        free_svalue(&asker->variables[i]);
        asker->variables[i] = const0u;
    }
    command_giver = saved_giver;
    current_interactive = saved_interactive;
}

}  // namespace
