#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/scratchpad.h"

namespace {

struct CodegenScratch : ::testing::Test {
    void TearDown() override { scratch_destroy(); }
};

TEST_F(CodegenScratch, PadIsAStackWithDeferredPops) {
    char* a = scratch_copy("alpha");
    char* b = scratch_copy("");
    char* c = scratch_copy("gamma");
    int used = scratch_pad_used();
    EXPECT_EQ(used, 6 + 1 + 1 + 1 + 6 + 1);
    scratch_free(b);                  // inner: only marked
    EXPECT_EQ(scratch_pad_used(), used);
    EXPECT_STREQ(a, "alpha");
    scratch_free(c);                  // pops c and the freed b below it
    EXPECT_EQ(scratch_pad_used(), 7);
    EXPECT_STREQ(a, "alpha");
    scratch_free(a);
    EXPECT_EQ(scratch_pad_used(), 0);
}

TEST_F(CodegenScratch, LiveEmptyStringBelowIsNotPopped) {
    char* e = scratch_copy("");
    char* x = scratch_copy("x");
    scratch_free(x);
    EXPECT_EQ(scratch_pad_used(), 2);  // the live "" stays
    scratch_free(e);
    EXPECT_EQ(scratch_pad_used(), 0);
}

TEST_F(CodegenScratch, LongStringsGoToBlocks) {
    std::string big(300, 'q');
    char* s = scratch_copy(big.c_str());
    EXPECT_EQ(scratch_pad_used(), 0);
    EXPECT_EQ(scratch_block_count(), 1);
    EXPECT_EQ(static_cast<unsigned char>(s[-2]), SCRATCH_MAGIC);
    EXPECT_EQ(std::string(s), big);
    scratch_free(s);
    EXPECT_EQ(scratch_block_count(), 0);
}

TEST_F(CodegenScratch, FullPadOverflowsIntoBlocks) {
    for (int i = 0; i < 40; i++)
        scratch_copy(std::string(200, 'a' + i % 26).c_str());
    EXPECT_LE(scratch_pad_used(), SCRATCHPAD_SIZE);
    EXPECT_GT(scratch_block_count(), 0);
    scratch_destroy();
    EXPECT_EQ(scratch_pad_used(), 0);
    EXPECT_EQ(scratch_block_count(), 0);
}

TEST_F(CodegenScratch, JoinInPlaceAndAcrossKinds) {
    char* a = scratch_copy("foo");
    char* b = scratch_copy("bar");
    char* j = scratch_join(a, b);
    EXPECT_EQ(j, a);                   // in place on the pad
    EXPECT_STREQ(j, "foobar");
    EXPECT_EQ(scratch_pad_used(), 8);
    char* big = scratch_copy(std::string(260, 'z').c_str());
    char* k = scratch_join(j, big);
    EXPECT_EQ(std::strlen(k), 266u);
    EXPECT_EQ(std::string(k, 6), "foobar");
    EXPECT_EQ(scratch_pad_used(), 0);
    EXPECT_EQ(scratch_block_count(), 1);
}

TEST_F(CodegenScratch, ReallocKeepsText) {
    char* a = scratch_copy("abc");
    char* b = scratch_realloc(a, 100);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(b, "abc");
    char* c = scratch_realloc(b, 1000);
    EXPECT_STREQ(c, "abc");
    EXPECT_EQ(scratch_pad_used(), 0);
    char* d = scratch_realloc(c, 3);
    EXPECT_STREQ(d, "ab");
}

TEST_F(CodegenScratch, CopyStringDecodesEscapes) {
    struct Case { const char* in; std::string out; };
    const Case cases[] = {
        {"\"plain\"", "plain"},
        {"\"a\\nb\\tc\"", "a\nb\tc"},
        {"\"q\\\"x\\\\\"", "q\"x\\"},
        {"\"\\101\\x42\"", "AB"},
        {"\"\\xZ\"", "xZ"},
        {"\"\\777\"", "x"},
        {"\"\\e\\a\\b\\r\"", "\033\a\b\r"},
        {"\"\\q\"", "q"},
        {"\"cont\\\nline\"", "contline"},
        {"\"\\xe9\"", "\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(std::string(scratch_copy_string(c.in)), c.out);
    }
}

}  // namespace
