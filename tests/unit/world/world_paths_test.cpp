// The driver's own path rules: name normalisation, the legal-path rule and
// check_valid_path without a master object.
#include "../vm/interp_fixture.h"

#include <cstring>
#include <string>

#include "world/master.h"
#include "world/object.h"
#include "world/otable.h"

namespace {

// Pins down the path rules in three steps: how strip_name() reduces an object name, which paths
// legal_path() accepts, and what check_valid_path() returns when no master object has a say. The
// first two are checked through plain tables of inputs and results. The last needs the interpreter
// fixture and a calling object, since a missing or destructed caller is refused outright.
TEST(WorldStripName, Normalises) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/std//room.c", "std/room"}, {"std/room", "std/room"},   {"///a///b", "a/b"},
        {"a/b.c.c", "a/b"},          {"x.c", "x"},               {".c", ".c"},
        {"a.cc", "a.cc"},            {"", ""},
    };
    for (const auto& c : cases) {
        char buf[64];
        ASSERT_TRUE(strip_name(c.in, buf, sizeof buf)) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(WorldStripName, RefusesNamesThatDoNotFit) {
    char buf[8];
    EXPECT_TRUE(strip_name("/abcdefg", buf, sizeof buf));   // 7 characters fit
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_FALSE(strip_name("/abcdefgh", buf, sizeof buf));
    // A refused name leaves an empty string in the buffer, not a cut-off one.
    EXPECT_STREQ(buf, "");
    // folding and the leading slashes count only once they are copied
    EXPECT_TRUE(strip_name("//a//b//c//d", buf, sizeof buf));
    // Twelve characters go in, but only the seven that remain after folding have to fit beside the
    // terminator.
    EXPECT_STREQ(buf, "a/b/c/d");
}

// A component may begin with a dot, and a lone "." may stand last, as in "a/.", but not before a
// slash. A ".." component, a leading slash, "#" and ":" are refused wherever the table tries them,
// and so is a null path.
TEST(WorldLegalPath, Rules) {
    struct {
        const char* path;
        bool legal;
    } cases[] = {
        {".", true},       {"a/b", true},     {"a/.b", true},    {".hidden", true},  {"a/.", true},
        {"a/...", true},   {"/etc", false},   {"a/../b", false}, {"../b", false},    {"a/..", false},
        {"./a", false},    {"a/./b", false},  {"a#1", false},    {"c:x", false},     {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(legal_path(c.path), c.legal) << c.path;
    EXPECT_FALSE(legal_path(nullptr));
}

class WorldCheckValidPath : public InterpTest {
protected:
    object* caller = nullptr;
    void SetUp() override {
        InterpTest::SetUp();
        caller = get_empty_object(0);
        caller->name = strdup("caller");
    }
    void TearDown() override {
        free_svalue(&apply_ret_value);
        // The slot is reset after its value is released, so later teardown does not meet a stale
        // value.
        apply_ret_value = const0u;
        caller->flags |= O_DESTRUCTED;
        free_object(caller, "test");
        InterpTest::TearDown();
    }
    std::string check(const char* path, int write = 0) {
        const char* r = check_valid_path(path, caller, "test", write);
        // A null result means refusal and cannot be turned into a std::string, so it gets a
        // visible marker.
        return r ? r : "<refused>";
    }
};

TEST_F(WorldCheckValidPath, WithoutMasterOnlyTheDriverRuleApplies) {
    EXPECT_EQ(check("/"), ".");
    EXPECT_EQ(check(""), ".");
    EXPECT_EQ(check("/a/b"), "a/b");
    // One leading slash is dropped, as "/a/b" shows; here a second remains, and "/etc" is not a
    // legal path.
    EXPECT_EQ(check("//etc"), "<refused>");
    EXPECT_EQ(check("a/../b"), "<refused>");
    EXPECT_EQ(check("a/.b", 1), "a/.b");
    EXPECT_EQ(check("/a/b#c"), "<refused>");
}

TEST_F(WorldCheckValidPath, BackslashesBecomeSlashesOnACopy) {
    char path[] = "\\dir\\file";
    EXPECT_EQ(check(path), "dir/file");
    // the caller's text is not rewritten (it may be shared or constant)
    EXPECT_STREQ(path, "\\dir\\file");
    // Backslashes are converted before the rule is applied, so this is refused just like "a/../b".
    EXPECT_EQ(check("a\\..\\b"), "<refused>");
}

TEST_F(WorldCheckValidPath, MissingOrDestructedCallerGetsNothing) {
    EXPECT_EQ(check_valid_path("a", nullptr, "test", 0), nullptr);
    caller->flags |= O_DESTRUCTED;
    EXPECT_EQ(check_valid_path("a", caller, "test", 0), nullptr);
    // The complement is computed as an int, hence the cast back to the width of the flags.
    caller->flags &= static_cast<uint16_t>(~O_DESTRUCTED);
}

}  // namespace
