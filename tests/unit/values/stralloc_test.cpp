// Tests of the shared string table and counted strings.
#include <cstring>
#include <string>

#include "values/value_test_support.h"

namespace {

// Checks the two kinds of counted strings: shared ones, kept once per text in a hash table, and
// malloced ones, which are separate blocks. Both have a header with a 16-bit reference count and a
// 16-bit length, and the tests push each field to its limit. Shared strings are looked up by hash
// bucket and leave the table when their last reference is freed, so a test uses findstring
// returning null as proof that its references balance.
class ValuesStrings : public ValueTest {};

TEST_F(ValuesStrings, PearsonHash) {
    EXPECT_EQ(whashstr("", 20), 0u);
    EXPECT_EQ(whashstr("a", 20), 56u * 256 + 98);   // T['a'] * 256 + ('a' + 1)
    EXPECT_EQ(whashstr("\xff", 20), 209u * 256 + 0);  // c + 1 wraps modulo 256
    EXPECT_EQ(whashstr("hello", 20), 36740u);
    const char* alpha = "abcdefghijklmnopqrstuvwxyz";
    // The limit of 20 hashes only a to t, while 100 takes in all 26 letters, so the two results
    // differ.
    EXPECT_EQ(whashstr(alpha, 20), 29565u);
    EXPECT_EQ(whashstr(alpha, 100), 62783u);
    // Bytes after the 20th do not count.
    EXPECT_EQ(whashstr("abcdefghijklmnopqrstXXXX", 20), whashstr("abcdefghijklmnopqrstYY", 20));
}

TEST_F(ValuesStrings, SharingReturnsOneBlockAndTheLastFreeRemovesIt) {
    char* a = make_shared_string("values-share");
    std::string text = "values-";
    text += "share";
    char* b = make_shared_string(text.c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(string_header_of(a)->ref, 2);
    EXPECT_EQ(findstring("values-share"), a);
    EXPECT_EQ(string_header_of(a)->ref, 2);   // findstring takes no reference
    free_string(a);
    EXPECT_EQ(findstring("values-share"), a);
    free_string(b);
    EXPECT_EQ(findstring("values-share"), nullptr);
}

TEST_F(ValuesStrings, PermanentStringsAreNeverFreed) {
    char* s = make_shared_string("values-permanent");
    // The count is set by hand to the largest 16-bit value, so that one more reference brings it
    // to 0.
    string_header_of(s)->ref = 65535;
    ref_string(s);   // wraps to 0: permanent
    EXPECT_EQ(string_header_of(s)->ref, 0);
    free_string(s);
    svalue v = {T_STRING, STRING_SHARED, {.string = s}};
    free_svalue(&v);
    EXPECT_EQ(findstring("values-permanent"), s);
    // Sharing a permanent string again must leave its count at 0. If it rose to 1, the next free
    // would remove a string that others may still hold.
    EXPECT_EQ(make_shared_string("values-permanent"), s);
    EXPECT_EQ(string_header_of(s)->ref, 0);
}

TEST_F(ValuesStrings, OverlongTextsAreCutAndStillShareOneBlock) {
    // The limit of 10 cuts the text right after "values-too".
    max_string_length = 10;
    char* s = make_shared_string("values-too-long-text");
    EXPECT_STREQ(s, "values-too");
    EXPECT_EQ(counted_strlen(s), 10u);
    // The same long text again, and the cut text itself, find that block.
    EXPECT_EQ(make_shared_string("values-too-long-text"), s);
    EXPECT_EQ(make_shared_string("values-too"), s);
    // The lookup has to cut its argument the same way as the creation does, or the long text would
    // miss the stored block.
    EXPECT_EQ(findstring("values-too-long-text"), s);
    EXPECT_EQ(string_header_of(s)->ref, 3);
    char* m = int_string_copy("values-too-long-text");
    EXPECT_STREQ(m, "values-too");
    free_malloced_string(m);
    // One free for each of the three make_shared_string calls; the findstring call added nothing.
    for (int i = 0; i < 3; ++i)
        free_string(s);
    EXPECT_EQ(findstring("values-too"), nullptr);
}

TEST_F(ValuesStrings, LengthsAround65535) {
    struct Case { size_t len; uint16_t stored; };
    // 65534 is the longest length the header field can state exactly. From 65535 on it holds
    // 0xffff, which only means "at least this long", and counted_strlen must still find the true
    // length.
    const Case cases[] = {{0, 0}, {65534, 65534}, {65535, 0xffff}, {70000, 0xffff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        std::string text(c.len, 'q');
        char* m = int_string_copy(text.c_str());
        EXPECT_EQ(string_header_of(m)->size, c.stored);
        EXPECT_EQ(counted_strlen(m), c.len);
        svalue v = {T_STRING, STRING_MALLOC, {.string = m}};
        EXPECT_EQ(svalue_strlen(&v), c.len);
        free_svalue(&v);
        // Seven more bytes take the 65534 case over the limit as well: the shared string is 65541
        // long.
        text += "-shared";
        char* s = make_shared_string(text.c_str());
        EXPECT_EQ(counted_strlen(s), c.len + 7);
        EXPECT_EQ(make_shared_string(text.c_str()), s);
        free_string(s);
        free_string(s);
        EXPECT_EQ(findstring(text.c_str()), nullptr);
    }
}

TEST_F(ValuesStrings, LookupMovesAHitToTheFrontOfItsChain) {
    // Two texts in one bucket: the later one is at the head.
    char* first = make_shared_string("values-mtf-0");
    // The table size is a power of two, so masking the hash with size minus one gives the bucket
    // number.
    size_t bucket = whashstr(first, 20) & htable_size_minus_one;
    std::string other;
    // Tries numbered texts until one hashes to the same bucket, so the test works with whatever
    // table size is in use.
    for (int i = 1;; ++i) {
        other = "values-mtf-" + std::to_string(i);
        if ((whashstr(other.c_str(), 20) & htable_size_minus_one) == bucket)
            break;
    }
    char* second = make_shared_string(other.c_str());
    EXPECT_EQ(base_table[bucket]->text, second);
    EXPECT_EQ(findstring("values-mtf-0"), first);
    EXPECT_EQ(base_table[bucket]->text, first);
    EXPECT_EQ(base_table[bucket]->next->text, second);
    // Making an existing string also counts as a hit and moves it to the front. It adds a
    // reference too, so second is freed twice below.
    EXPECT_EQ(make_shared_string(other.c_str()), second);
    EXPECT_EQ(base_table[bucket]->text, second);
    free_string(second);
    free_string(second);
    free_string(first);   // unlinking from the middle and the head
    EXPECT_EQ(findstring("values-mtf-0"), nullptr);
    EXPECT_EQ(findstring(other.c_str()), nullptr);
}

TEST_F(ValuesStrings, MallocedStrings) {
    char* s = int_new_string(3);
    // Four bytes are copied, three letters and the terminator; the length of 3 given above does
    // not include it.
    memcpy(s, "abc", 4);
    EXPECT_EQ(string_header_of(s)->ref, 1);
    // Extending may move the block, so the old pointer must be replaced by the result.
    s = extend_string(s, 6);
    ASSERT_NE(s, nullptr);
    memcpy(s + 3, "def", 4);
    EXPECT_EQ(counted_strlen(s), 6u);
    EXPECT_STREQ(s, "abcdef");

    ref_string(s);
    // With two holders, unlinking gives the caller a private copy and takes its reference off the
    // original, leaving a count of 1 on each.
    char* u = int_string_unlink(s);
    EXPECT_NE(u, s);
    EXPECT_STREQ(u, "abcdef");
    EXPECT_EQ(string_header_of(s)->ref, 1);
    EXPECT_EQ(string_header_of(u)->ref, 1);
    free_malloced_string(u);
    free_malloced_string(s);

    char* c = int_alloc_cstring("plain");
    EXPECT_STREQ(c, "plain");
    // This is a plain C string without a counted header, so it goes to free and not to
    // free_malloced_string.
    free(c);
}

// Appending grows the block with room to spare: 70000 one-byte appends
// (past the 16-bit length) keep every byte and the length, and move the
// string only a few dozen times.
TEST_F(ValuesStrings, GrowingForAppendsKeepsTheTextAndSpareRoom) {
    char* s = int_string_copy_n("ab", 2);
    std::string want = "ab";
    int moves = 0;
    for (size_t len = 3; len <= 70000; len++) {
        char* t = grow_string(s, len);
        ASSERT_NE(t, nullptr);
        // A changed pointer means the block was moved; growing within the spare room keeps it.
        if (t != s) moves++;
        s = t;
        s[len - 1] = static_cast<char>('a' + len % 26);
        // The caller writes the new byte and the terminator itself. For length 3, the byte goes to
        // index 2 and the terminator to index 3.
        s[len] = 0;
        want += static_cast<char>('a' + len % 26);
        // Compares the whole text only at a few lengths, among them both sides of the point where
        // the header can no longer state the length.
        if (len == 100 || len == 65534 || len == 65535 || len == 70000) {
            EXPECT_EQ(counted_strlen(s), len);
            EXPECT_EQ(std::string(s), want);
        }
    }
    EXPECT_LT(moves, 60);
    EXPECT_EQ(string_header_of(s)->ref, 1);
    free_malloced_string(s);
}

TEST_F(ValuesStrings, StatusReport) {
    std::string out;
    EXPECT_EQ(add_string_status(&out, 1), 0);
    EXPECT_EQ(out, "<String statistics disabled, no information available>\n");
    out.clear();
    EXPECT_EQ(add_string_status(&out, 0), 0);
    // A null output string is accepted when there is nothing to report.
    EXPECT_EQ(add_string_status(nullptr, -1), 0);
    EXPECT_EQ(out, "");
}

}  // namespace
