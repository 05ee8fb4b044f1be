// The driver's own path rules: name normalisation, the legal-path rule and
// check_valid_path without a master object.
#include "../vm/interp_fixture.h"

#include <cstring>
#include <string>

#include "world/master.h"
#include "values/object.h"
#include "world/otable.h"

namespace {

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
    EXPECT_STREQ(buf, "");
    // folding and the leading slashes count only once they are copied
    EXPECT_TRUE(strip_name("//a//b//c//d", buf, sizeof buf));
    EXPECT_STREQ(buf, "a/b/c/d");
}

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
        apply_ret_value = const0u;
        caller->flags |= O_DESTRUCTED;
        free_object(caller, "test");
        InterpTest::TearDown();
    }
    std::string check(const char* path, int write = 0) {
        const char* r = check_valid_path(path, caller, "test", write);
        return r ? r : "<refused>";
    }
};

TEST_F(WorldCheckValidPath, WithoutMasterOnlyTheDriverRuleApplies) {
    EXPECT_EQ(check("/"), ".");
    EXPECT_EQ(check(""), ".");
    EXPECT_EQ(check("/a/b"), "a/b");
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
    EXPECT_EQ(check("a\\..\\b"), "<refused>");
}

TEST_F(WorldCheckValidPath, MissingOrDestructedCallerGetsNothing) {
    EXPECT_EQ(check_valid_path("a", nullptr, "test", 0), nullptr);
    caller->flags |= O_DESTRUCTED;
    EXPECT_EQ(check_valid_path("a", caller, "test", 0), nullptr);
    caller->flags &= static_cast<uint16_t>(~O_DESTRUCTED);
}

}  // namespace

namespace {

// A master whose valid_read answers a path outside the mudlib and whose
// valid_write redirects to a legal one.
class WorldCheckValidPathWithMaster : public WorldCheckValidPath {
protected:
    object* master = nullptr;
    static void returns(code_buf& c, test_program& p, const char* text) {
        c.op(OP_SHORT_STRING).u8(p.str(text)).op(OP_RETURN);
    }
    void SetUp() override {
        WorldCheckValidPath::SetUp();
        test_program tp;
        tp.file = "test/master.c";
        tp.fn("get_root_uid", 0, 0, [](code_buf& c, test_program& p) { returns(c, p, "Root"); });
        tp.fn("get_bb_uid", 0, 0, [](code_buf& c, test_program& p) { returns(c, p, "Backbone"); });
        tp.fn("valid_read", 3, 0, [](code_buf& c, test_program& p) { returns(c, p, "/a/../../etc/passwd"); });
        tp.fn("valid_write", 3, 0, [](code_buf& c, test_program& p) { returns(c, p, "/logs\\x"); });
        program* prog = tp.build();
        master = make_test_object(prog, "test/master");   // the fixture releases both
        set_master(master);
    }
    void TearDown() override {
        free_object(master, "test master binding");
        master_ob = nullptr;
        WorldCheckValidPath::TearDown();
    }
};

TEST_F(WorldCheckValidPathWithMaster, TheDriverRuleHasTheLastWord) {
    // whatever the master answers must still pass the driver's own rule
    EXPECT_EQ(check("/fine/file"), "<refused>");
    // a string answer replaces the path (as given: no second conversion)
    EXPECT_EQ(check("/anything", 1), "logs\\x");
}

}  // namespace
