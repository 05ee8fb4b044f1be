// Tests of buffers and CRC-32.
#include "values/buffer.h"

#include <cstring>

#include "values/value_test_support.h"

namespace {

// Buffers follow the same sharing and limit rules as arrays, tested on the base fixture alone.
class ValuesBuffer : public ValueTest {};

TEST_F(ValuesBuffer, EmptyBufferIsSharedAndNeverReleased) {
    buffer* a = allocate_buffer(0);
    buffer* b = allocate_buffer(0);
    EXPECT_EQ(a, &null_buf);
    EXPECT_EQ(b, &null_buf);
    // Counted with a and b still held, so the value to put back at the end is two less.
    uint32_t refs = null_buf.ref;
    free_buffer(a);
    free_buffer(b);
    while (null_buf.ref > 0)
        free_buffer(&null_buf);
    EXPECT_EQ(null_buf.item[0], 0);   // the byte at position size reads 0
    null_buf.ref = refs - 2;
}

TEST_F(ValuesBuffer, SizeLimits) {
    max_buffer_size = 16;
    EXPECT_EQ(caught_error([] { allocate_buffer(-1); }), "*Illegal buffer size.\n");
    EXPECT_EQ(caught_error([] { allocate_buffer(17); }), "*Illegal buffer size.\n");
    buffer* b = allocate_buffer(16);
    EXPECT_EQ(b->size, 16u);
    EXPECT_EQ(b->item[15], 0);
    // One byte past the size is still readable and zero, so a full buffer ends in a terminator.
    EXPECT_EQ(b->item[16], 0);
    free_buffer(b);
}

TEST_F(ValuesBuffer, ReadStopsAtZeroAndTheEnd) {
    buffer* b = allocate_buffer(8);
    memcpy(b->item, "abc\0defg", 8);
    int len = -1;
    // Length 0 asks for everything up to the end, but the zero at index 3 stops the copy.
    char* s = read_buffer(b, 0, 0, &len);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(len, 3);
    free_malloced_string(s);
    // Negative starts count from the end: 8 - 4 = 4.
    s = read_buffer(b, -4, 0, &len);
    EXPECT_STREQ(s, "defg");
    free_malloced_string(s);
    s = read_buffer(b, 4, 2, &len);
    EXPECT_STREQ(s, "de");
    free_malloced_string(s);
    EXPECT_EQ(read_buffer(b, 8, 0, &len), nullptr);
    // 8 - 9 is still negative, so the read is refused, as is a start equal to the size.
    EXPECT_EQ(read_buffer(b, -9, 0, &len), nullptr);
    EXPECT_EQ(read_buffer(b, 0, -1, &len), nullptr);
    free_buffer(b);
}

TEST_F(ValuesBuffer, WriteWithNegativeStart) {
    buffer* b = allocate_buffer(4);
    EXPECT_EQ(write_buffer(b, -1, "z", 1), 1);
    EXPECT_EQ(b->item[3], 'z');
    // Start -1 means index 3, where only one byte fits.
    EXPECT_EQ(write_buffer(b, -1, "zz", 2), 0);
    EXPECT_EQ(write_buffer(b, -5, "z", 1), 0);
    EXPECT_EQ(write_buffer(b, 0, "wxyz", 4), 1);
    EXPECT_EQ(memcmp(b->item, "wxyz", 4), 0);
    free_buffer(b);
}

TEST_F(ValuesBuffer, Crc32) {
    // With no input the all-ones starting value comes back unchanged, so no final inversion is
    // applied. The result for abc is likewise the complement of the usual CRC-32.
    EXPECT_EQ((int32_t)compute_crc32(nullptr, 0), -1);
    EXPECT_EQ((int32_t)compute_crc32((const unsigned char*)"abc", 3), -891568579);
}

}  // namespace
