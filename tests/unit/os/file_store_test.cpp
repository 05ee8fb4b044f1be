// Whole-or-nothing writes and the containment rule for symbolic links.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_store.h"

namespace {

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs each test inside a fresh directory (the "mudlib"), with an
// outside directory beside it.
struct FileStore : ::testing::Test {
    std::string base, lib, outside;
    char saved[PATH_MAX];
    void SetUp() override {
        // mkdtemp writes the chosen name into its argument, so the template must be a writable
        // array.
        char tmpl[] = "/tmp/file_store_XXXXXX";
        base = mkdtemp(tmpl);
        lib = base + "/lib";
        outside = base + "/outside";
        mkdir(lib.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
        // The tests use relative names, which resolve against lib from here on.
        ASSERT_EQ(chdir(lib.c_str()), 0);
    }
    void TearDown() override {
        // Leaves the directory before it is removed, so the process does not stay in a deleted
        // one.
        ASSERT_EQ(chdir(saved), 0);
        std::string cmd = "rm -rf " + base;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(FileStore, ReplaceAndAppend) {
    // The third argument is the byte count and the last one selects appending instead of
    // replacing.
    ASSERT_EQ(store_file("f", "one\n", 4, false), 0);
    ASSERT_EQ(store_file("f", "two\n", 4, true), 0);
    EXPECT_EQ(slurp("f"), "one\ntwo\n");
    ASSERT_EQ(store_file("f", "new\n", 4, false), 0);
    EXPECT_EQ(slurp("f"), "new\n");
    ASSERT_EQ(store_file("g", "x", 1, true), 0);   // append creates
    EXPECT_EQ(slurp("g"), "x");
    // No temporary file stays behind.
    EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 2"), 0);
}

TEST_F(FileStore, FailuresKeepTheOldFile) {
    ASSERT_EQ(store_file("f", "old\n", 4, false), 0);
    mkdir("d", 0755);
    EXPECT_NE(store_file("d", "x", 1, false), 0);
    EXPECT_NE(store_file("nodir/f", "x", 1, false), 0);
    // A device that is always full.
    EXPECT_EQ(store_file("/dev/full", "x", 1, true), ENOSPC);
    EXPECT_EQ(slurp("f"), "old\n");
}

// Three links cover the cases: out leads to an existing directory outside, inner to one inside,
// and dangling to an outside name that does not exist.
TEST_F(FileStore, PathsStayInside) {
    ASSERT_EQ(store_file("in", "x", 1, false), 0);
    mkdir("sub", 0755);
    ASSERT_EQ(symlink((outside).c_str(), "out"), 0);
    ASSERT_EQ(symlink("sub", "inner"), 0);
    ASSERT_EQ(symlink((outside + "/none").c_str(), "dangling"), 0);
    EXPECT_TRUE(stays_in_mudlib("in"));
    EXPECT_TRUE(stays_in_mudlib("."));
    // The last component may be missing, since a file about to be created has to pass. Its
    // directory must exist, which is why missing/deeper/x is refused below.
    EXPECT_TRUE(stays_in_mudlib("new_file"));
    EXPECT_TRUE(stays_in_mudlib("sub/new_file"));
    EXPECT_TRUE(stays_in_mudlib("inner/new_file"));
    EXPECT_FALSE(stays_in_mudlib("out"));
    EXPECT_FALSE(stays_in_mudlib("out/x"));
    // Must not pass as a new file: writing through the link would create its target outside.
    EXPECT_FALSE(stays_in_mudlib("dangling"));
    EXPECT_FALSE(stays_in_mudlib("missing/deeper/x"));
    // Longer than a path or a file name may be on Linux, so it cannot be resolved and counts as
    // outside.
    EXPECT_FALSE(stays_in_mudlib(std::string(5000, 'a').c_str()));
}

}  // namespace
